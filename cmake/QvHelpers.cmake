# Shared build helpers.

# Warnings for our own code.
function(qv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A static library that is linked into a deliverable shared library: its symbols stay
# hidden so that every deliverable keeps its own copy of the process-wide state.
function(qv_internal_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
  qv_warnings(${name})
endfunction()

# One GoogleTest program registered with CTest.
#   qv_add_test(name LABEL label SOURCES ... LIBS ... [TIMEOUT seconds] [SPLIT])
# SPLIT registers every test of the program as its own CTest entry, named
# <name>.<Suite>.<Test>, so that CTest runs a slow program's tests in parallel;
# `ctest -R <name>` still selects all of them.
function(qv_add_test name)
  if(NOT QV_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "SPLIT" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  qv_warnings(${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(environment "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BUILD_DIR=${PROJECT_BINARY_DIR}")
  # Each test program registers into a registry folder of its own within the run's, so that
  # what one program registers never meets another program running beside it.
  set(registry "QV_REGISTRY_DIR=string_append:/${name}")
  if(A_SPLIT)
    gtest_discover_tests(${name} TEST_PREFIX "${name}." WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${A_LABEL}" TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${environment}"
                 ENVIRONMENT_MODIFICATION "${registry}")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${environment}"
    ENVIRONMENT_MODIFICATION "${registry}")
endfunction()

# A test of a program that must refuse: it passes only when the program ends with exactly
# STATUS and prints a line matching MESSAGE (an extended regular expression), with no
# sanitizer report (cmake/tests/expect_exit.sh). Targets in COMMAND are given as
# $<TARGET_FILE:...>.
#   qv_add_refusal_test(name STATUS n MESSAGE regex COMMAND program [arguments...])
function(qv_add_refusal_test name)
  cmake_parse_arguments(A "" "STATUS;MESSAGE" "COMMAND" ${ARGN})
  add_test(NAME ${name}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/tests/expect_exit.sh ${A_STATUS} "${A_MESSAGE}" -- ${A_COMMAND})
endfunction()

# A test of a program's normal work judged by what it prints: it passes only when the program
# ends with status 0 and prints, for each LINES entry, a line matching it (an extended regular
# expression), with no sanitizer report (cmake/tests/expect_exit.sh, as for refusals). Targets
# in COMMAND are given as $<TARGET_FILE:...>.
#   qv_add_output_test(name LINES regex [regex...] COMMAND program [arguments...])
function(qv_add_output_test name)
  cmake_parse_arguments(A "" "" "LINES;COMMAND" ${ARGN})
  if(NOT A_LINES OR NOT A_COMMAND)
    message(FATAL_ERROR "qv_add_output_test(${name}): LINES and COMMAND are both needed")
  endif()
  add_test(NAME ${name}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/tests/expect_exit.sh 0 ${A_LINES} -- ${A_COMMAND})
endfunction()

# Tests of a GoogleTest program that must run as an ordinary user (checks of folder modes,
# which do not bind the superuser): registered as name, run by cmake/tests/as_ordinary_user.sh
# (as nobody when CTest runs as root); a test that skips there fails, and so does the run where
# root cannot run it as nobody. Built with the tests only; with tests on, a program that is not
# a target (yet) is a configure error, not a test left out.
#   qv_add_user_test(name PROGRAM target FILTER gtest-filter LABEL label)
function(qv_add_user_test name)
  cmake_parse_arguments(A "" "PROGRAM;FILTER;LABEL" "" ${ARGN})
  if(NOT QV_TESTS)
    return()
  endif()
  if(NOT A_PROGRAM OR NOT TARGET ${A_PROGRAM})
    message(FATAL_ERROR "qv_add_user_test(${name}): \"${A_PROGRAM}\" is not a target defined before this line")
  endif()
  if(NOT A_FILTER)
    message(FATAL_ERROR "qv_add_user_test(${name}): FILTER names no test")
  endif()
  get_target_property(folder ${A_PROGRAM} SOURCE_DIR)
  add_test(NAME ${name}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/tests/as_ordinary_user.sh $<TARGET_FILE:${A_PROGRAM}> --gtest_filter=${A_FILTER}
    WORKING_DIRECTORY ${folder}/tests)
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" TIMEOUT 300
    ENVIRONMENT "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# A Python unittest script registered with CTest (left out where there is no python3).
#   qv_add_python_test(name SCRIPT file LABEL label)
function(qv_add_python_test name)
  cmake_parse_arguments(A "" "SCRIPT;LABEL" "" ${ARGN})
  find_program(QV_PYTHON3 NAMES python3)
  if(NOT QV_TESTS OR NOT QV_PYTHON3)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${QV_PYTHON3} -W error ${A_SCRIPT})
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" TIMEOUT 60)
endfunction()

# A libFuzzer target. In a QV_FUZZ build it is a real fuzzer; in every other build its
# committed corpus is replayed as a CTest test through a small driver.
#   qv_add_fuzzer(name SOURCE file CORPUS dir LIBS ... LABEL label)
function(qv_add_fuzzer name)
  cmake_parse_arguments(A "" "SOURCE;CORPUS;LABEL" "LIBS" ${ARGN})
  if(QV_FUZZ)
    add_executable(${name} ${A_SOURCE})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    qv_warnings(${name})
  elseif(QV_TESTS)
    add_executable(${name}_replay ${A_SOURCE} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${A_LIBS})
    qv_warnings(${name}_replay)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${A_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS "${A_LABEL};fuzz" TIMEOUT 600)
  endif()
endfunction()

# A program built without the sanitizers, for the runs under valgrind (which does not go with
# the address sanitizer). In a sanitized or fuzzing build, a plain build of the tree beside it
# (PROJECT_BINARY_DIR/plain, without tests) makes the program and NEEDS, the targets it needs
# when it runs (its staged data, the libraries it loads; `all` for the whole install folder);
# in a plain build it is the build's own program. VAR is set to the program's path, for
# add_test.
#   qv_plain_program(target VAR [NEEDS target...])
function(qv_plain_program target var)
  cmake_parse_arguments(A "" "" "NEEDS" ${ARGN})
  if(NOT QV_SANITIZE AND NOT QV_FUZZ)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  get_target_property(folder ${target} BINARY_DIR)
  file(RELATIVE_PATH folder ${PROJECT_BINARY_DIR} ${folder})
  set(${var} ${PROJECT_BINARY_DIR}/plain/${folder}/$<TARGET_FILE_NAME:${target}> PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY QV_PLAIN_TARGETS ${target} ${A_NEEDS})
  # (the plain build is defined once every folder has named what it needs)
  get_property(deferred GLOBAL PROPERTY QV_PLAIN_BUILD_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY QV_PLAIN_BUILD_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qv_plain_build)
  endif()
endfunction()

function(qv_plain_build)
  get_property(targets GLOBAL PROPERTY QV_PLAIN_TARGETS)
  list(REMOVE_DUPLICATES targets)
  include(ExternalProject)
  ExternalProject_Add(plain_programs
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/plain
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=OFF -DQV_FUZZ=OFF -DQV_TESTS=OFF -DQV_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${targets}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endfunction()

# A Google Benchmark program (Release builds only; never a pass/fail test).
function(qv_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QV_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  qv_warnings(${name})
endfunction()
