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
