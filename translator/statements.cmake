# Tests of the run-time statements, which translator_translate carries.
kavrel_add_test(translator_statements_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/translate_fixture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_statements_test.cpp
    LIBS translator_translate)

kavrel_add_fuzzer(translator_statements_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/statements_fuzz.cpp
    LIBS translator_translate
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/statements_corpus)

# Protocols with the run-time statements, translated, built by r.sh and run
# in the protocol library's test host.
if(NOT KAVREL_FUZZ)
  kavrel_add_test(translator_statements_end_to_end_tests
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/translate_fixture.cpp
              ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_statements_end_to_end_test.cpp
      LIBS translator_translate nuvor_testhost
      LABELS tsan)
endif()
