# A build configured by hand without a module key, run with cmake -P: the
# configuration says that the launcher will not build, and the launcher's
# build holds the step that stops it. Asked for again with PF_TRUST_TEST_KEY,
# the same folder's launcher builds with the test key. Configures only:
# nothing is compiled.
#   -DSOURCE_DIR=... -DWORK_DIR=... -DNINJA=...
cmake_minimum_required(VERSION 3.25)
set(refusal "This build has no module key")

# Runs a command that must succeed; <out> gets what it printed.
function(run out what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${printed}")
  endif()
  set(${out} "${printed}" PARENT_SCOPE)
endfunction()

# Whether configuring with PF_TRUST_TEST_KEY=<trust> says that the launcher
# will not build, and whether the commands that building the launcher would
# run (listed, not run) hold the step that stops it.
function(refusals trust out_said out_built)
  run(log "configuring with PF_TRUST_TEST_KEY=${trust}"
      ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPF_MODULE_PUBLIC_KEY= -DPF_TRUST_TEST_KEY=${trust}
      -DPF_BUILD_TESTS=OFF -DPF_BUILD_BENCH=OFF)
  run(commands "listing the launcher's build" ${NINJA} -C ${WORK_DIR} -t commands launcher)
  string(FIND "${log}" "${refusal}" said)
  string(FIND "${commands}" "${refusal}" built)
  set(${out_said} ${said} PARENT_SCOPE)
  set(${out_built} ${built} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
refusals(OFF said built)
if(said EQUAL -1 OR built EQUAL -1)
  message(FATAL_ERROR "a build without a key is not refused (configuration ${said}, build ${built})")
endif()
refusals(ON said built)
if(NOT said EQUAL -1 OR NOT built EQUAL -1)
  message(FATAL_ERROR "a build that trusts the test key is refused (configuration ${said}, build ${built})")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
