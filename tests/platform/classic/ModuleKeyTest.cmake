# The build's module key rule, run with cmake -P: a given key is taken as it
# is; without one, the test key only where the build asks for it, else no key.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/ModuleKey.cmake)
set(test_key "d86d73c45a1692b10ed07c89145ce8373f4bc05cc9b2686d2dcbc3d9194f8117")
set(own_key "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")

function(expect trust setting want_key want_missing)
  pf_resolve_module_key("${trust}" "${setting}" "${test_key}" key missing)
  if(NOT key STREQUAL want_key OR NOT missing STREQUAL want_missing)
    message(FATAL_ERROR "trust ${trust} with '${setting}': key '${key}' missing ${missing}, "
                        "wanted '${want_key}' ${want_missing}")
  endif()
endfunction()

expect(ON "" "${test_key}" OFF)
expect(OFF "" "" ON)
expect("" "" "" ON)
expect(OFF "${own_key}" "${own_key}" OFF)
expect(ON "${own_key}" "${own_key}" OFF)
