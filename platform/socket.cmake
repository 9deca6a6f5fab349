# Stream sockets of the TCP command link.
target_sources(kplatform PRIVATE socket.cpp)

kavrel_add_test(platform_socket_tests
    SOURCES tests/socket_test.cpp
    LIBS kplatform
    LABELS tsan)
