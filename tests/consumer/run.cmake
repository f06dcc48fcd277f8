# Builds a project that uses the library from outside the tree, in a fresh
# folder under WORK, and runs its programs:
# - with BUILD, tests/consumer against the library of the build folder
#   BUILD, installed into a fresh prefix (find_package): a program on the
#   facade and one on a client;
# - without it, tests/consumer_subdirectory, which adds the tree itself
#   (add_subdirectory) and has a second program on the internals.
#
#   cmake [-DBUILD=<build folder>] -DSOURCE=<project> -DWORK=<folder>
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
if(BUILD)
  run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}/prefix"
      --component sublimo_development)
  set(prefix_path "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
endif()
run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/build" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Release ${prefix_path})
run(${CMAKE_COMMAND} --build "${WORK}/build")
run("${WORK}/build/consumer")
if(NOT output MATCHES "^\\['cs', 'en'\\]: cannot get https://www\\.youtube\\.com/watch\\?v=Ab3_De6-Gh9: ")
  message(FATAL_ERROR "unexpected output of the consumer:\n${output}")
endif()
message(STATUS "${output}")
run("${WORK}/build/client")
set(refused "cannot get https://www\\.youtube\\.com/watch\\?v=")
if(NOT output MATCHES "^Ab3_De6-Gh9: ${refused}Ab3_De6-Gh9: [^\n]*\nXy7_Zz1-Qq2: ${refused}Xy7_Zz1-Qq2: ")
  message(FATAL_ERROR "unexpected output of the client program:\n${output}")
endif()
message(STATUS "${output}")
if(NOT BUILD)
  run("${WORK}/build/internals")
  if(NOT output STREQUAL "1.5 2 a & b\n")
    message(FATAL_ERROR "unexpected output of the internals program:\n${output}")
  endif()
  message(STATUS "${output}")
endif()
