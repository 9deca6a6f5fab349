# Serial ports and the pseudo-terminals that stand in for serial lines in
# tests and in the demonstration.
target_sources(kplatform PRIVATE serial.cpp pseudo_terminal.cpp)

kavrel_add_test(platform_serial_tests
    SOURCES tests/serial_test.cpp
    LIBS kplatform
    LABELS tsan PTY)
