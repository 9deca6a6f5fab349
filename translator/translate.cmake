# The translation of protocol texts into the generated code file and header:
# the driver with its work state, declarations, blocks and control flow,
# expressions and vocabulary, the duration readers, and the run-time
# statements.
add_library(translator_translate STATIC
    ${CMAKE_CURRENT_LIST_DIR}/work_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translate_protocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control_flow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/expressions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/durations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_statements.cpp)
target_include_directories(translator_translate PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(translator_translate PUBLIC translator_core charclass word_splitter nuvor_header kplatform)

kavrel_add_test(translator_translate_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/translate_fixture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/driver_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/control_flow_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/expressions_test.cpp
    LIBS translator_translate)

# Protocols translated, built by r.sh and run in the protocol library's test
# host.
if(NOT KAVREL_FUZZ)
  kavrel_add_test(translator_translate_end_to_end_tests
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/translate_fixture.cpp
              ${CMAKE_CURRENT_LIST_DIR}/tests/end_to_end_test.cpp
      LIBS translator_translate nuvor_testhost)
endif()

kavrel_add_fuzzer(translator_translate_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/translate_fuzz.cpp
    LIBS translator_translate kplatform_testing
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/translate_corpus)

kavrel_add_fuzzer(translator_drug_names_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/drug_names_fuzz.cpp
    LIBS translator_translate
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/drug_names_corpus)

if(NOT KAVREL_FUZZ)
  kavrel_add_benchmark(translator_translate_bench
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/translate_bench.cpp
      LIBS translator_translate nuvor_testhost)
endif()
