# The build's module key rule, run with cmake -P: dev and test builds fall
# back to the test key, a release build without the setting has none, and a
# given key is taken as it is.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/ModuleKey.cmake)
set(test_key "d86d73c45a1692b10ed07c89145ce8373f4bc05cc9b2686d2dcbc3d9194f8117")
set(own_key "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")

function(expect build_type setting want_key want_missing)
  pf_resolve_module_key("${build_type}" "${setting}" "${test_key}" key missing)
  if(NOT key STREQUAL want_key OR NOT missing STREQUAL want_missing)
    message(FATAL_ERROR "${build_type} with '${setting}': key '${key}' missing ${missing}, "
                        "wanted '${want_key}' ${want_missing}")
  endif()
endfunction()

expect(Debug "" "${test_key}" OFF)
expect(RelWithDebInfo "" "${test_key}" OFF)
expect(Release "" "" ON)
expect(Release "${own_key}" "${own_key}" OFF)
expect(Debug "${own_key}" "${own_key}" OFF)
