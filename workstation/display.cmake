# Display settings of the shown data (Qt-free, with their Font*.bin files)
# and the font helpers every painter uses.
add_library(ws_display STATIC ${CMAKE_CURRENT_LIST_DIR}/data_type_display.cpp)
target_link_libraries(ws_display PUBLIC kplatform)

if(KAVREL_WITH_QT)
  add_library(ws_display_ui STATIC ${CMAKE_CURRENT_LIST_DIR}/qsetfont2.cpp)
  target_link_libraries(ws_display_ui PUBLIC ws_display kplatform_qt)
endif()

kavrel_add_test(display_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/data_type_display_test.cpp
    LIBS ws_display)
kavrel_add_test(display_ui_tests QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/qsetfont2_test.cpp
    LIBS ws_display_ui)
kavrel_add_fuzzer(display_settings_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/display_settings_fuzz.cpp
    LIBS ws_display
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/display_settings)
