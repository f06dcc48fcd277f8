# Checks the library's layering: no file under sublimo/ includes a header
# of a layer above its own, and the public headers include nothing but
# each other, the standard library, tsl::ordered_map and nlohmann::json.
#
#   cmake -DROOT=<the sublimo folder> -P cmake/check_layers.cmake
#
# Layers, lowest first: the records and failures of the public face
# (include/sublimo/types.hpp, errors.hpp, failures.hpp, playlist.hpp),
# which every layer
# may name; src/text; the addresses that failure messages quote
# (src/addresses.hpp); the sources of the records and failures
# (src/types.cpp, src/playlist.cpp, src/errors.cpp, where the messages are
# composed);
# src/platform; src/http; src/youtube; then the rest of src/ itself and of
# the public face (the catalogue, the fetcher and the facade). A quoted
# include "sublimo/x.hpp" names include/sublimo/x.hpp, any other src/x.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}/src")
  message(FATAL_ERROR "check_layers: ROOT must name the sublimo folder")
endif()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(layer_names "records and failures" text addresses
                "records' and failures' sources" platform http youtube
                "catalogue and facade")

# The layer number of `path` (relative to ROOT), or -1 outside every layer.
function(layer_of path out)
  if(path MATCHES "^include/sublimo/(types|errors|failures|playlist)\\.hpp$")
    set(layer 0)
  elseif(path MATCHES "^src/text/")
    set(layer 1)
  elseif(path STREQUAL "src/addresses.hpp")
    set(layer 2)
  elseif(path MATCHES "^src/(types|errors|playlist)\\.cpp$")
    set(layer 3)
  elseif(path MATCHES "^src/platform/")
    set(layer 4)
  elseif(path MATCHES "^src/http/")
    set(layer 5)
  elseif(path MATCHES "^src/youtube/")
    set(layer 6)
  elseif(path MATCHES "^include/sublimo/[^/]+$" OR path MATCHES "^src/[^/]+$")
    set(layer 7)
  else()
    set(layer -1)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/include/*.hpp"
     "${ROOT}/src/*.hpp" "${ROOT}/src/*.cpp")
list(SORT files)
set(problems "")
foreach(file IN LISTS files)
  layer_of("${file}" layer)
  if(layer EQUAL -1)
    string(APPEND problems "${file}: in no layer\n")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(included "${CMAKE_MATCH_1}")
      # The text and file helpers (textfs) are a library beneath this one;
      # the public face names none of them.
      if(included MATCHES "^textfs/")
        if(file MATCHES "^include/")
          string(APPEND problems "${file}: a public header includes "
                                 "\"${included}\", which is not installed\n")
        endif()
        continue()
      endif()
      if(included MATCHES "^sublimo/")
        set(target "include/${included}")
      else()
        set(target "src/${included}")
      endif()
      if(NOT EXISTS "${ROOT}/${target}")
        string(APPEND problems "${file}: includes \"${included}\", "
                               "which is not a header of the library\n")
        continue()
      endif()
      layer_of("${target}" target_layer)
      if(file MATCHES "^include/" AND NOT target MATCHES "^include/")
        string(APPEND problems "${file}: a public header includes the "
                               "internal header \"${included}\"\n")
      elseif(target_layer GREATER layer)
        list(GET layer_names ${layer} own_name)
        list(GET layer_names ${target_layer} target_name)
        string(APPEND problems "${file} (${own_name}): includes "
                               "\"${included}\" (${target_name}), a layer above\n")
      endif()
    elseif(file MATCHES "^include/" AND line MATCHES "<([^>]+)>")
      set(included "${CMAKE_MATCH_1}")
      # Standard headers have neither a folder nor a suffix.
      if(NOT included MATCHES "^[a-z_]+$" AND
         NOT included MATCHES "^(tsl/ordered_map\\.h|nlohmann/json_fwd\\.hpp)$")
        string(APPEND problems "${file}: a public header includes <${included}>\n")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Layering broken:\n${problems}")
endif()
list(LENGTH files count)
message(STATUS "${count} files, no include runs up a layer")
