# The main window's layout (Qt-free, tested with a fake text measurer).
add_library(ws_paint_layout STATIC ${CMAKE_CURRENT_LIST_DIR}/main_layout.cpp)
target_link_libraries(ws_paint_layout PUBLIC ws_display)

kavrel_add_test(paint_layout_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/main_layout_test.cpp
    LIBS ws_paint_layout)

# The main window's painters of the information region and the value boxes,
# with what they read of a protocol run.
if(KAVREL_WITH_QT)
  add_library(ws_paint STATIC
      ${CMAKE_CURRENT_LIST_DIR}/main_window_painting.cpp
      ${CMAKE_CURRENT_LIST_DIR}/protocol_run_state.cpp)
  target_link_libraries(ws_paint PUBLIC ws_paint_layout ws_panels ws_protocol_host)
endif()

kavrel_add_test(paint_drawing_tests QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/main_window_painting_test.cpp
    LIBS ws_paint)
