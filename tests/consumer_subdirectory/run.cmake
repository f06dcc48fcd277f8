# Builds the project that adds the tree with add_subdirectory, in a fresh
# folder under WORK, and runs its programs.
#
#   cmake -DSOURCE=<tests/consumer_subdirectory> -DWORK=<folder>
#         -DGENERATOR=<generator> -P run.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build "${WORK}")
run("${WORK}/consumer")
if(NOT output MATCHES "^\\['cs', 'en'\\]: cannot get https://www\\.youtube\\.com/watch\\?v=Ab3_De6-Gh9: ")
  message(FATAL_ERROR "unexpected output of the consumer:\n${output}")
endif()
message(STATUS "${output}")
run("${WORK}/internals")
if(NOT output STREQUAL "1.5 2 a & b\n")
  message(FATAL_ERROR "unexpected output of the internals program:\n${output}")
endif()
message(STATUS "${output}")
