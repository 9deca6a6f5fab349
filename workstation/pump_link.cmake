# The infusion-pump driver (ws_pump_link, Qt-free) over the serial routines
# and the USB-CAN library, tested against the pump simulators.
add_library(ws_pump_link STATIC
    ${CMAKE_CURRENT_LIST_DIR}/links/pump_frames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/links/infusomat.cpp)
target_link_libraries(ws_pump_link PUBLIC ws_monitor_link ws_protocol_host ws_start usbcan kplatform)

kavrel_add_test(pump_frames_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/links/tests/pump_frames_test.cpp
    LIBS ws_pump_link)

kavrel_add_test(pump_driver_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/links/tests/infusomat_test.cpp
    LIBS ws_pump_link tools_can_sim
    LABELS tsan)

kavrel_add_test(pump_serial_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/links/tests/infusomat_serial_test.cpp
    LIBS ws_pump_link tools_aitecs_sim
    LABELS tsan PTY)

kavrel_add_fuzzer(pump_frame_decode_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/links/fuzz/pump_frame_decode_fuzz.cpp
    LIBS ws_pump_link)
kavrel_add_fuzzer(pump_frame_read_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/links/fuzz/pump_frame_read_fuzz.cpp
    LIBS ws_pump_link)
