# The module key a build trusts, from the setting PF_MODULE_PUBLIC_KEY:
#   pf_resolve_module_key(<build type> <setting> <test key> <out key> <out missing>)
# An empty setting gives the test key, except in a Release build, which then
# has no key (<out missing> ON). A setting that is not 64 hexadecimal digits
# stops the configuration.
function(pf_resolve_module_key build_type setting test_key out_key out_missing)
  set(key "${setting}")
  set(missing OFF)
  if(key STREQUAL "")
    if(build_type STREQUAL "Release")
      set(missing ON)
    else()
      set(key "${test_key}")
    endif()
  else()
    string(LENGTH "${key}" length)
    if(NOT key MATCHES "^[0-9a-fA-F]+$" OR NOT length EQUAL 64)
      message(FATAL_ERROR "PF_MODULE_PUBLIC_KEY must be 64 hexadecimal digits")
    endif()
  endif()
  set(${out_key} "${key}" PARENT_SCOPE)
  set(${out_missing} ${missing} PARENT_SCOPE)
endfunction()
