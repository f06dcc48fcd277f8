# Installs the library of the build folder BUILD into a fresh prefix under
# WORK, builds the consumer project against it and runs it.
#
#   cmake -DBUILD=<build folder> -DSOURCE=<tests/consumer> -DWORK=<folder>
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
run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}/prefix"
    --component sublimo_development)
run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/build" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
run(${CMAKE_COMMAND} --build "${WORK}/build")
run("${WORK}/build/consumer")
if(NOT output MATCHES "^\\['cs', 'en'\\]: cannot get https://www\\.youtube\\.com/watch\\?v=Ab3_De6-Gh9: ")
  message(FATAL_ERROR "unexpected output of the consumer:\n${output}")
endif()
message(STATUS "${output}")
