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
