# Start-up of the workstation: the global objects, the command line and the
# settings files (ws_start, without Qt), the main window with its dialogs
# (ws_main), and the program kavrel.
add_library(ws_start STATIC
    ${CMAKE_CURRENT_LIST_DIR}/globals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_files.cpp)
target_link_libraries(ws_start PUBLIC kplatform)

kavrel_add_test(ws_start_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/settings_files_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/command_line_test.cpp
    LIBS ws_start)

kavrel_add_fuzzer(ws_params_bin_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/params_bin_fuzz.cpp
    LIBS ws_start
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/params_bin)
kavrel_add_fuzzer(ws_global_params_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/global_params_fuzz.cpp
    LIBS ws_start
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/global_params)

if(KAVREL_WITH_QT)
  add_library(ws_main STATIC
      ${CMAKE_CURRENT_LIST_DIR}/kavrel_dlg.cpp
      ${CMAKE_CURRENT_LIST_DIR}/kavrel_dlg_commands.cpp
      ${CMAKE_CURRENT_LIST_DIR}/global_parameters_dlg.cpp
      ${CMAKE_CURRENT_LIST_DIR}/patient_info_dlg.cpp
      ${CMAKE_CURRENT_LIST_DIR}/about_dlg.cpp
      ${CMAKE_CURRENT_LIST_DIR}/kavrel_app.cpp)
  # The protocol library is linked at load time: the workstation does not
  # start without libNuvor.so beside it.
  target_link_libraries(ws_main PUBLIC ws_start ws_display_ui ws_panels ws_monitor_link Nuvor::Nuvor kplatform_qt)

  add_executable(kavrel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(kavrel PRIVATE ws_main)

  add_executable(kavrel_screenshot ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
  target_link_libraries(kavrel_screenshot PRIVATE ws_main)

  kavrel_add_test(ws_main_tests QT
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/kavrel_dlg_test.cpp
              ${CMAKE_CURRENT_LIST_DIR}/tests/settings_dialogs_test.cpp
      LIBS ws_main)
endif()
