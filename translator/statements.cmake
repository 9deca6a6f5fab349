# Tests of the run-time statements, which translator_translate carries.
kavrel_add_test(translator_statements_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/translate_fixture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/runtime_statements_test.cpp
    LIBS translator_translate)
