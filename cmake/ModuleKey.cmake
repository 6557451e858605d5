# The module key a build trusts, from the settings PF_MODULE_PUBLIC_KEY and
# PF_TRUST_TEST_KEY:
#   pf_resolve_module_key(<trust test key> <setting> <test key> <out key> <out missing>)
# A key in the setting is taken as it is; one that is not 64 hexadecimal
# digits stops the configuration. Without one, the committed test key is
# trusted only when <trust test key> asks for it (PF_TRUST_TEST_KEY, which the
# presets of development and testing set); every other build has no key
# (<out missing> ON), whatever its build type.
function(pf_resolve_module_key trust_test_key setting test_key out_key out_missing)
  set(key "${setting}")
  set(missing OFF)
  if(key STREQUAL "")
    if(trust_test_key)
      set(key "${test_key}")
    else()
      set(missing ON)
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
