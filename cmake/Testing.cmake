# GoogleTest and the standard library are most of what a test file compiles:
# all test binaries share one precompiled header of them and of the engine
# headers most tests include. It is built with the flags every test gets. The
# test support headers stay out: their cocos2d::testing would make a plain
# testing:: ambiguous in files that use namespace cocos2d.
option(VARNOWE_PCH "Precompile the headers the tests share" ON)
# Under the sanitizers the test files, most of the build, compile unoptimised;
# the engine they call keeps its -O1.
set(VARNOWE_TEST_OPTIONS)
if(VARNOWE_SANITIZE)
  set(VARNOWE_TEST_OPTIONS -O0)
endif()
if(VARNOWE_TESTS AND VARNOWE_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/varnowe_test_pch.cpp CONTENT "")
  add_library(varnowe_test_pch OBJECT ${CMAKE_BINARY_DIR}/varnowe_test_pch.cpp)
  target_link_libraries(varnowe_test_pch PRIVATE cocos2dx GTest::gtest GTest::gmock)
  target_include_directories(varnowe_test_pch PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(varnowe_test_pch PRIVATE ${VARNOWE_TEST_OPTIONS})
  target_precompile_headers(varnowe_test_pch PRIVATE
    <gtest/gtest.h>
    <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
    <limits> <map> <memory> <random> <set> <sstream> <string> <thread> <utility> <vector>
    [["cocos2dx/base/CCArray.h"]] [["cocos2dx/base/CCAutoreleasePool.h"]] [["cocos2dx/base/CCDictionary.h"]]
    [["cocos2dx/base/CCString.h"]] [["cocos2dx/files/CCFileUtils.h"]] [["cocos2dx/scene/CCDirector.h"]]
    [["cocos2dx/platform/host/RunLoop.h"]])
  # ccache caches a compile that uses a precompiled header only when told to
  # trust it; the tests use no __DATE__ or __TIME__.
  set(VARNOWE_TEST_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(VARNOWE_TEST_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  set_target_properties(varnowe_test_pch PROPERTIES CXX_COMPILER_LAUNCHER "${VARNOWE_TEST_LAUNCHER}")
endif()

# A virtual X display of its own for a test. Without -noreset the server
# resets when its last client leaves, and drops a connection that arrives
# during the reset: the next window a test opens then dies of SIGPIPE.
set(VARNOWE_VIRTUAL_DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

# One CTest entry per test binary.
#   varnowe_add_test(NAME test_x SOURCES a.cpp b.cpp LIBS cocos2dx [ENV "K=V" ...] [WRAPPER cmd args...])
# WRAPPER runs the binary through a command, e.g. ${VARNOWE_VIRTUAL_DISPLAY}.
function(varnowe_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV;WRAPPER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${T_NAME} PRIVATE ${VARNOWE_TEST_OPTIONS})
  if(TARGET varnowe_test_pch)
    target_precompile_headers(${T_NAME} REUSE_FROM varnowe_test_pch)
    set_target_properties(${T_NAME} PROPERTIES CXX_COMPILER_LAUNCHER "${VARNOWE_TEST_LAUNCHER}")
  endif()
  if(T_WRAPPER)
    add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${T_NAME}> WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  # Mesa rasterises on the calling thread and keeps no shader disk cache (whose
  # writer thread it stops at exit): the exit leak check then has no driver
  # threads to stop (its tracer can crash stopping them). No cache also keeps
  # the tests from depending on what earlier runs left in the home folder.
  # The leak checker does not follow dynamic TLS blocks: it guesses their
  # bounds from a header of an older C library, and where a block (LLVM's,
  # once Mesa compiles a shader) happens to sit where that header would, its
  # tracer reads garbage bounds and crashes at exit.
  set(env
    "LP_NUM_THREADS=0"
    "MESA_SHADER_CACHE_DISABLE=true"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "VARNOWE_TEST_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}"
    ${T_ENV})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

function(varnowe_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
