# The bedside device links' serial-port routines and the bedside-monitor
# link: Qt-free, tested over pseudo-terminal lines against the simulator.
add_library(ws_monitor_link STATIC
    ${CMAKE_CURRENT_LIST_DIR}/serial_routines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor_link.cpp)
target_link_libraries(ws_monitor_link PUBLIC kplatform ws_shown_strings ws_start charclass)
set_target_properties(ws_monitor_link PROPERTIES POSITION_INDEPENDENT_CODE ON)

kavrel_add_test(monitor_serial_routines_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/serial_routines_test.cpp
    LIBS ws_monitor_link
    LABELS tsan PTY)

kavrel_add_test(monitor_frame_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/monitor_frame_test.cpp
    LIBS ws_monitor_link tools_monitor_sim)

kavrel_add_test(monitor_link_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/monitor_link_test.cpp
    LIBS ws_monitor_link tools_monitor_sim ws_vitals
    LABELS tsan PTY)

kavrel_add_fuzzer(monitor_frame_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/monitor_frame_fuzz.cpp
    LIBS ws_monitor_link
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/monitor_frames)

kavrel_add_benchmark(monitor_decode_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/monitor_decode_bench.cpp
    LIBS ws_monitor_link tools_monitor_sim)
