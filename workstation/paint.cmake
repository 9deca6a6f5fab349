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

# The main window's paint and layout are members of the window: they join
# its library, which then draws through the painters above.
if(KAVREL_WITH_QT)
  target_sources(ws_main PRIVATE ${CMAKE_CURRENT_LIST_DIR}/kavrel_paint.cpp)
  target_link_libraries(ws_main PUBLIC ws_paint)
endif()

kavrel_add_test(paint_window_tests QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/kavrel_paint_test.cpp
    LIBS ws_main)

kavrel_add_benchmark(paint_main_window_bench QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/main_window_paint_bench.cpp
    LIBS ws_main)
