# Checks that the programs use the library through its public face alone:
# no file under front_end/ includes a header of sublimo/src (a quoted
# include that names a file there, relative to sublimo/src as the
# library's own sources write it) or names the library's private namespace
# sublimo::detail, and no build file there links the internal target
# sublimo_internals.
#
#   cmake -DROOT=<the project folder> -P cmake/check_front_end_includes.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}/front_end")
  message(FATAL_ERROR "check_front_end_includes: ROOT must name the project")
endif()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/front_end/*.cpp"
     "${ROOT}/front_end/*.hpp" "${ROOT}/front_end/*.h")
file(GLOB_RECURSE build_files RELATIVE "${ROOT}"
     "${ROOT}/front_end/CMakeLists.txt" "${ROOT}/front_end/*.cmake")
list(SORT sources)
set(problems "")
foreach(file IN LISTS sources)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "sublimo/src/" OR
         EXISTS "${ROOT}/sublimo/src/${included}")
        string(APPEND problems
               "${file}: includes \"${included}\", a header of sublimo/src\n")
      endif()
    endif()
  endforeach()
  file(STRINGS "${ROOT}/${file}" private_names REGEX "sublimo::detail")
  if(private_names)
    string(APPEND problems "${file}: names sublimo::detail\n")
  endif()
endforeach()
foreach(file IN LISTS build_files)
  file(STRINGS "${ROOT}/${file}" lines REGEX "sublimo_internals")
  if(lines)
    string(APPEND problems "${file}: links sublimo_internals\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "The front end reaches into the library:\n${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of front_end/, none includes sublimo/src "
               "or names sublimo::detail")
