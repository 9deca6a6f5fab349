# The protocol host: the services handed to the protocol library, the start
# and stop of a run and its worker thread (ws_protocol_host, Qt-free), bound
# to the linked libNuvor.so by ws_protocol_link; the service dialogs and the
# main window's protocol commands (ws_protocol_dialogs).
add_library(ws_protocol_host STATIC ${CMAKE_CURRENT_LIST_DIR}/protocol_host.cpp)
target_link_libraries(ws_protocol_host PUBLIC ws_vitals ws_shown_strings ws_start kplatform)

kavrel_add_test(host_core_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/protocol_host_test.cpp
    LIBS ws_protocol_host
    LABELS tsan)

if(KAVREL_FUZZ)
  return()
endif()

add_library(ws_protocol_link STATIC ${CMAKE_CURRENT_LIST_DIR}/protocol_library_link.cpp)
target_link_libraries(ws_protocol_link PUBLIC ws_protocol_host Nuvor::Nuvor)

kavrel_add_test(host_library_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/protocol_host_library_test.cpp
    LIBS ws_protocol_link
    LABELS tsan)

if(KAVREL_WITH_QT)
  add_library(ws_protocol_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/protocol_dialogs.cpp)
  target_link_libraries(ws_protocol_dialogs PUBLIC ws_protocol_host kplatform_qt)

  kavrel_add_test(host_dialog_tests QT
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/protocol_dialogs_test.cpp
      LIBS ws_protocol_dialogs
      LABELS tsan)

  # The main window's protocol commands join the main window.
  target_sources(ws_main PRIVATE ${CMAKE_CURRENT_LIST_DIR}/kavrel_dlg_protocol.cpp)
  target_link_libraries(ws_main PUBLIC ws_protocol_dialogs ws_protocol_link)
endif()

if(KAVREL_WITH_QT)
  kavrel_add_test(host_window_tests QT
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/protocol_host_window_test.cpp
      LIBS ws_main
      LABELS tsan)
  # These tests run the example protocol: its libNuvor.so is found before
  # the shipped one beside the test.
  if(TARGET host_window_tests)
    set_target_properties(host_window_tests PROPERTIES
        BUILD_RPATH "${NUVOR_EXAMPLE_LIBRARY_DIR};$ORIGIN")
    add_dependencies(host_window_tests nuvor_example_library)
  endif()
endif()

if(KAVREL_WITH_QT)
  kavrel_add_test(host_monitor_command_tests QT PTY
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/monitor_commands_test.cpp
      LIBS ws_main tools_monitor_sim)
endif()
