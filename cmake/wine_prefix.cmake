# Makes the Wine prefix PREFIX once (cmake -DWINEBOOT=... -DPREFIX=... -P):
# quietly, without the Mono and Gecko installers that a new prefix would
# otherwise offer, and waiting until Wine has written it.
if(EXISTS "${PREFIX}/system.reg")
  return()
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "WINEPREFIX=${PREFIX}" WINEDEBUG=-all
          "WINEDLLOVERRIDES=mscoree,mshtml=" ${WINEBOOT} -i
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot -i failed for ${PREFIX}: ${result}")
endif()
get_filename_component(bin "${WINEBOOT}" DIRECTORY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "WINEPREFIX=${PREFIX}" ${bin}/wineserver -w)
