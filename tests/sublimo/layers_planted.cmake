# The layer check fails on an include that runs up a layer: each row plants
# one such include into a copy of the library's sources and expects the
# check to fail naming it.
#
#   cmake -DROOT=<the sublimo folder> -DCHECK=<check_layers.cmake>
#         -DWORK=<a scratch folder> -P layers_planted.cmake
cmake_minimum_required(VERSION 3.25)

# file | include planted | what the check must say
set(rows
  "src/errors.cpp|youtube/settings.hpp|src/errors.cpp (records' and failures' sources): includes \"youtube/settings.hpp\" (youtube), a layer above"
  "src/addresses.hpp|http/session.hpp|src/addresses.hpp (addresses): includes \"http/session.hpp\" (http), a layer above"
  "src/youtube/request.cpp|transcript_list_fetcher.hpp|src/youtube/request.cpp (youtube): includes \"transcript_list_fetcher.hpp\" (catalogue and facade), a layer above"
  "include/sublimo/playlist.hpp|sublimo/facade.hpp|include/sublimo/playlist.hpp (records and failures): includes \"sublimo/facade.hpp\" (catalogue and facade), a layer above"
)

foreach(row IN LISTS rows)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 file)
  list(GET parts 1 included)
  list(GET parts 2 expected)
  file(REMOVE_RECURSE "${WORK}")
  file(COPY "${ROOT}/include" "${ROOT}/src" DESTINATION "${WORK}")
  file(APPEND "${WORK}/${file}" "#include \"${included}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE output)
  # The check's message is wrapped; compare it with blanks collapsed.
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  if(result EQUAL 0)
    message(FATAL_ERROR "${file} including \"${included}\" passed the check")
  endif()
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} including \"${included}\": the check said\n"
                        "${output}\ninstead of\n${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
list(LENGTH rows count)
message(STATUS "${count} planted upward includes, each caught")
