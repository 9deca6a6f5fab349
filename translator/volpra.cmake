# The translator program Volpra (translator/volpra/): its work without the
# window (translating, building through ./Brevix/r.sh, filing under Alg/,
# folder runs), its window and file dialog, and the program.
set(volpra_dir ${CMAKE_CURRENT_LIST_DIR}/volpra)
add_library(translator_volpra STATIC ${volpra_dir}/volpra_build.cpp)
target_link_libraries(translator_volpra PUBLIC translator_translate translator_core kplatform)

kavrel_add_test(volpra_build_tests
    SOURCES ${volpra_dir}/tests/volpra_build_test.cpp
    LIBS translator_volpra
    LABELS tsan)

kavrel_add_fuzzer(volpra_build_report_fuzz
    SOURCES ${volpra_dir}/fuzz/build_report_fuzz.cpp
    LIBS translator_volpra
    CORPUS ${volpra_dir}/fuzz/build_report_corpus)

if(KAVREL_WITH_QT)
  add_library(translator_volpra_ui STATIC
      ${volpra_dir}/volpra_dlg.cpp ${volpra_dir}/volpra_file_dialog.cpp ${volpra_dir}/volpra_about_dlg.cpp)
  target_link_libraries(translator_volpra_ui PUBLIC translator_volpra logwindow_ui kplatform_qt Qt6::Widgets)

  add_executable(volpra ${volpra_dir}/volpra_main.cpp ${volpra_dir}/volpra_app.cpp)
  target_link_libraries(volpra PRIVATE translator_volpra_ui)
endif()

if(NOT KAVREL_FUZZ)
  # The window through real input; end to end with the build's r.sh.
  kavrel_add_test(volpra_dlg_tests QT
      SOURCES ${volpra_dir}/tests/volpra_dlg_test.cpp ${volpra_dir}/volpra_app.cpp
      LIBS translator_volpra_ui nuvor_testhost Qt6::Test)
endif()

# The README's scripts on a fresh data root: the translator's start, putting
# a filed library in place, the workstation's start on it. The scripts run
# the programs of build/, so only that build runs this test.
if(KAVREL_BUILD_TESTS AND KAVREL_WITH_QT AND NOT KAVREL_FUZZ AND CMAKE_BINARY_DIR STREQUAL "${CMAKE_SOURCE_DIR}/build")
  add_test(NAME volpra_start_scripts
           COMMAND bash ${volpra_dir}/tests/start_scripts_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(volpra_start_scripts PROPERTIES TIMEOUT 120)
endif()

# Where the message window opens beside the translator's window, on a
# virtual X server without a window manager.
if(KAVREL_BUILD_TESTS AND KAVREL_WITH_QT AND NOT KAVREL_FUZZ)
  add_test(NAME MessageWindowOnX
      COMMAND bash ${volpra_dir}/tests/message_window_on_x.sh $<TARGET_FILE_DIR:volpra>)
  set_tests_properties(MessageWindowOnX PROPERTIES LABELS x11 SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
