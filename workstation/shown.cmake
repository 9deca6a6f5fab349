# The shown-string list and the monitor record with the sinks it is handed
# to: Qt-free, so device links and the protocol host link them without Qt.
add_library(ws_shown_strings STATIC
    ${CMAKE_CURRENT_LIST_DIR}/show_strings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor_record.cpp)
target_link_libraries(ws_shown_strings PUBLIC kplatform)
set_target_properties(ws_shown_strings PROPERTIES POSITION_INDEPENDENT_CODE ON)

kavrel_add_test(shown_strings_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/show_strings_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/monitor_record_test.cpp
    LIBS ws_shown_strings
    LABELS tsan)

# The current vital values, the rules of the monitor's data sinks and the
# sample rings of the curve panels.
add_library(ws_vitals STATIC
    ${CMAKE_CURRENT_LIST_DIR}/vital_values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curve_samples.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor_data_sinks.cpp)
target_link_libraries(ws_vitals PUBLIC ws_shown_strings)

kavrel_add_test(shown_vitals_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/monitor_data_sinks_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/curve_samples_test.cpp
    LIBS ws_vitals
    LABELS tsan)

# Panel buttons, the raised panels and the curve panels' logic (Qt-free),
# and their window side: captions, titles and traces in the display fonts,
# the shown-string painter and the trend window dialog.
add_library(ws_curves STATIC
    ${CMAKE_CURRENT_LIST_DIR}/panel_button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curve_draw_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trend_window.cpp)
target_link_libraries(ws_curves PUBLIC ws_vitals ws_display)

kavrel_add_test(shown_curves_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/curve_buttons_test.cpp
    LIBS ws_curves)

if(KAVREL_WITH_QT)
  add_library(ws_panels STATIC
      ${CMAKE_CURRENT_LIST_DIR}/panel_drawing.cpp
      ${CMAKE_CURRENT_LIST_DIR}/curve_drawing.cpp
      ${CMAKE_CURRENT_LIST_DIR}/show_strings_drawing.cpp
      ${CMAKE_CURRENT_LIST_DIR}/qcd_segment_time_set.cpp
      ${CMAKE_CURRENT_LIST_DIR}/widget_panel_host.cpp
      ${CMAKE_CURRENT_LIST_DIR}/kavrel_panels.cpp)
  target_link_libraries(ws_panels PUBLIC ws_curves ws_shown_strings ws_display_ui)
endif()

kavrel_add_test(shown_panels_tests QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/panel_drawing_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/curve_drawing_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/show_strings_drawing_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/trend_window_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/kavrel_panels_test.cpp
    LIBS ws_panels)

kavrel_add_benchmark(shown_curve_panel_bench QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/curve_panel_bench.cpp
    LIBS ws_panels)

kavrel_add_test(shown_main_window_tests QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/kavrel_dlg_panels_test.cpp
    LIBS ws_main)
