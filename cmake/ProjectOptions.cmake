# Compiler settings shared by every target of the project.
add_library(pf_options INTERFACE)
target_compile_options(pf_options INTERFACE -Wall -Wextra -Wpedantic)
if(PF_WERROR)
  target_compile_options(pf_options INTERFACE -Werror)
endif()
if(PF_SANITIZE)
  set(pf_sanitizers -fsanitize=address,undefined,leak -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(pf_options INTERFACE ${pf_sanitizers})
  target_link_options(pf_options INTERFACE ${pf_sanitizers})
endif()

# The packaged folder: what the content build, the movie modules and the
# main module are packaged into, and the launcher's default application
# directory (src/platform/io/Roots), which a built launcher finds from any
# working folder. A sanitizer build packages into a folder of its own
# (build/asan/package): its modules need its runtime, and its tests then run
# its own modules whatever other build has run before.
if(PF_SANITIZE)
  set(PF_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
else()
  set(PF_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/package)
endif()

# lld links the large test executables (a few hundred megabytes of debug
# information each) several times faster than the system's default linker,
# and every build preset links them all again. Used where it is installed
# (scripts/setup installs it).
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" PF_HAVE_LLD)
if(PF_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The memory a test asks of ctest under the sanitizers. An instrumented
# test process takes hundreds of megabytes (one that runs the whole main
# module about 2 GB), so ctest -j alone, at twice the processors say, can
# start more of them than the machine's memory holds, and the kernel then
# kills one. So each such test asks for its megabytes of the "memory"
# resource, which the suite's resource file (written by tests/CMakeLists.txt
# from this machine's memory, given to ctest by the test presets) offers:
# ctest starts a test only while its share is free, whatever -j says.
# Without the sanitizers the processes are small and ask for nothing.
set(PF_SANITIZED_TEST_MB 900)
# The test properties of a test of `megabytes` (none when it asks for
# none): never more than the file offers, so a small machine runs it alone.
function(pf_test_memory_properties out megabytes)
  set(${out} "" PARENT_SCOPE)
  if(PF_SANITIZE)
    if(megabytes GREATER PF_TEST_MEMORY_MB)
      set(megabytes ${PF_TEST_MEMORY_MB})
    endif()
    set(${out} RESOURCE_GROUPS "memory:${megabytes}" PARENT_SCOPE)
  endif()
endfunction()
# Tests registered by add_test that run an instrumented process of the
# project: pf_test_memory(MEGABYTES test...).
function(pf_test_memory megabytes)
  pf_test_memory_properties(properties ${megabytes})
  if(properties)
    set_tests_properties(${ARGN} PROPERTIES ${properties})
  endif()
endfunction()

# Registers a GoogleTest executable with CTest, labelled by its folder.
# SANITIZED_SLOTS n: under the sanitizers each of its tests counts as n of
# ctest's parallel jobs (for tests whose instrumented process is large, so
# that they do not take all the processors at -j$(nproc)).
# SANITIZED_MB n: the megabytes each of its tests asks for under the
# sanitizers (PF_SANITIZED_TEST_MB without it).
# COST n: ctest starts its tests before cheaper ones (a fresh checkout has
# no timings of an earlier run), so the long ones do not end the run alone.
function(pf_add_test_executable name label)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SANITIZED_SLOTS;SANITIZED_MB;COST" "")
  set(slots 1)
  if(PF_SANITIZE AND arg_SANITIZED_SLOTS)
    set(slots ${arg_SANITIZED_SLOTS})
  endif()
  set(megabytes ${PF_SANITIZED_TEST_MB})
  if(arg_SANITIZED_MB)
    set(megabytes ${arg_SANITIZED_MB})
  endif()
  pf_test_memory_properties(memory_properties ${megabytes})
  set(cost 0)
  if(arg_COST)
    set(cost ${arg_COST})
  endif()
  add_executable(${name})
  target_link_libraries(${name} PRIVATE pf_options GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} PROCESSORS ${slots} COST ${cost} ${memory_properties}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# Precompiled headers. A target of many units parses the same headers in
# each of them (the standard library alone is most of a unit's parse), so
# the large libraries and test executables precompile what their units
# share once per target and preset: the standard headers below, and the
# headers given, named as the units include them. CMake's generated header
# takes no `system_header` pragma here (CMAKE_PCH_PROLOGUE, emptied in the
# top CMakeLists), so the project's headers in it keep their warnings. The
# names stay relative, so the precompiled header is built the same in every
# checkout and ccache serves it, and the units built on it, to a fresh clone
# (`pch_defines,time_macros` in its sloppiness; the build presets and
# .ci/run set it). The optimised presets (opt, release) build without them:
# at -O2, GCC 12 reports the false positives of its own library's inlined
# code (-Warray-bounds, -Wrestrict in char_traits.h) through a precompiled
# header as the unit's own, which -Werror turns into failures; the fuzz
# preset (clang) does not use them either.
set(pf_precompiled_std_headers
  <algorithm> <array> <atomic> <cmath> <cstdint> <functional> <map> <memory> <optional>
  <ostream> <span> <string> <string_view> <unordered_map> <utility> <variant> <vector>)
function(pf_precompile_headers name)
  set(headers ${pf_precompiled_std_headers})
  foreach(header IN LISTS ARGN)
    if(header MATCHES "^<")
      list(APPEND headers "${header}")
    else()
      list(APPEND headers "\"${header}\"")
    endif()
  endforeach()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# A test executable's: GoogleTest beside the headers given.
function(pf_precompile_test_headers name)
  pf_precompile_headers(${name} <gtest/gtest.h> ${ARGN})
endfunction()
