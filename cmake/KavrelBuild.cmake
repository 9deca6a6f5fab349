# Build settings shared by every module, and the helpers that add tests,
# fuzz targets and benchmarks.

# Narrow literals are the system's code page 1251 text. g++ converts the UTF-8
# sources while compiling; clang (fuzz builds) cannot, so scripts/fuzz.sh
# hands it a copy of the tree already converted to code page 1251.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(KAVREL_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=CP1251)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(NOT KAVREL_SOURCE_IS_CP1251)
    message(FATAL_ERROR "clang keeps literals in the source's encoding: build with g++, "
                        "or through scripts/fuzz.sh, which converts the sources to CP1251 first")
  endif()
  set(KAVREL_CHARSET_FLAGS -Wno-invalid-source-encoding)
endif()
add_compile_options(-Wall -Wextra ${KAVREL_CHARSET_FLAGS})
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)

if(KAVREL_SANITIZE STREQUAL "address")
  set(KAVREL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(KAVREL_SANITIZE STREQUAL "thread")
  set(KAVREL_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT KAVREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KAVREL_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(KAVREL_FUZZ)
  list(APPEND KAVREL_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined)
  set(KAVREL_WITH_QT OFF)
  set(KAVREL_BUILD_TESTS OFF)
  set(KAVREL_BENCH OFF)
endif()
add_compile_options(${KAVREL_SANITIZER_FLAGS})
add_link_options(${KAVREL_SANITIZER_FLAGS})
# Flags that builds outside CMake (the protocol library's r.sh) must repeat.
string(JOIN " " KAVREL_SANITIZER_FLAGS_STRING ${KAVREL_SANITIZER_FLAGS})

if(KAVREL_WITH_QT)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Test)
endif()

if(KAVREL_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KAVREL_BENCH)
  find_package(benchmark REQUIRED)
endif()

# kavrel_add_test(name SOURCES ... [LIBS ...] [QT] [LABELS ...] [PTY])
# A GoogleTest executable whose tests each run in their own process. With QT
# the test main creates one offscreen QApplication first. PTY marks tests that
# open pseudo-terminals: they never run side by side, since a pseudo-terminal
# name freed by one test process can be handed to another while the first
# one's link still scans that name.
function(kavrel_add_test name)
  cmake_parse_arguments(T "QT;PTY" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT KAVREL_BUILD_TESTS)
    return()
  endif()
  if(T_QT AND NOT KAVREL_WITH_QT)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} kplatform_test_main_qt)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} kplatform_test_main)
  endif()
  target_compile_definitions(${name} PRIVATE
      KAVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KAVREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The discovered tests get their properties as one flat list of name/value
  # pairs, from which empty items vanish and whose values cannot hold a ";".
  # So a property goes in only with a value, and one label at most.
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "kavrel_add_test(${name}): one label at most")
  endif()
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(label_count EQUAL 1)
    list(APPEND properties LABELS ${T_LABELS})
  endif()
  if(T_PTY)
    list(APPEND properties RESOURCE_LOCK pseudo_terminals)
  endif()
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties})
  set_property(GLOBAL APPEND PROPERTY KAVREL_TEST_DECLARATIONS "${name}|${T_LABELS}|${T_PTY}")
endfunction()

# Adds a test that reads back the properties of every discovered test and
# compares them with what kavrel_add_test was given. Called once, after every
# module has declared its tests.
function(kavrel_add_test_property_check)
  if(NOT KAVREL_BUILD_TESTS)
    return()
  endif()
  get_property(declarations GLOBAL PROPERTY KAVREL_TEST_DECLARATIONS)
  list(JOIN declarations "\n" lines)
  file(WRITE ${CMAKE_BINARY_DIR}/test_declarations.txt "${lines}\n")
  add_test(NAME BuildHelpers.DiscoveredTestsCarryTheirDeclaredProperties
           COMMAND ${CMAKE_COMMAND}
               -D CTEST_COMMAND=${CMAKE_CTEST_COMMAND}
               -D BUILD_DIR=${CMAKE_BINARY_DIR}
               -D DECLARATIONS=${CMAKE_BINARY_DIR}/test_declarations.txt
               -P ${CMAKE_SOURCE_DIR}/cmake/check_test_properties.cmake)
endfunction()

# kavrel_add_fuzzer(name SOURCES ... [LIBS ...] [CORPUS dir])
# A libFuzzer target; built only in fuzz builds (scripts/fuzz.sh).
function(kavrel_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT KAVREL_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KAVREL_FUZZERS "${name}|${F_CORPUS}")
endfunction()

# kavrel_add_benchmark(name SOURCES ... [LIBS ...] [QT])
# Google Benchmark executables are built with the project but never run by the tests.
function(kavrel_add_benchmark name)
  cmake_parse_arguments(B "QT" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KAVREL_BENCH)
    return()
  endif()
  if(B_QT AND NOT KAVREL_WITH_QT)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
      KAVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KAVREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
