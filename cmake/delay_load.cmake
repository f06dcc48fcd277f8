# Delay-loaded system DLLs for the Windows program. Windows loads every DLL
# a program imports before the program runs, so before its window can
# appear; under Wine, comdlg32 and bcrypt alone bring about thirty Linux
# libraries (printing, TLS) with them. Imported through a delay-load import
# library instead, a DLL is loaded by the first call into it: the save
# dialog's when the dialog first opens, the network's with the first fetch.
#
# titulky_delay_loaded(<variable> <dll>...) sets <variable> to the
# delay-load import libraries of the DLLs and MinGW-w64's delay-load helper.
# They are made at configure time from MinGW-w64's own import libraries and
# cover every function those import (a data import stays an ordinary one).
# Link them before the ordinary import libraries, which then serve nothing
# of these DLLs.
function(titulky_delay_loaded variable)
  find_program(TITULKY_DLLTOOL NAMES ${TITULKY_MINGW_TRIPLET}-dlltool REQUIRED)
  find_program(TITULKY_NM NAMES ${TITULKY_MINGW_TRIPLET}-nm REQUIRED)
  set(folder ${CMAKE_BINARY_DIR}/delay-load)
  file(MAKE_DIRECTORY ${folder})
  set(libraries "")
  foreach(dll IN LISTS ARGN)
    unset(import)
    find_library(import NAMES ${dll} REQUIRED NO_CACHE)
    set(library ${folder}/lib${dll}_delay.a)
    if(NOT EXISTS ${library} OR ${import} IS_NEWER_THAN ${library})
      execute_process(COMMAND ${TITULKY_NM} ${import}
                      OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot read the import library ${import}")
      endif()
      # A function has a stub of its own name beside its __imp_ pointer;
      # data has the pointer only.
      string(REGEX MATCHALL " I __imp_[^\n]+" pointers "${symbols}")
      set(definition "LIBRARY ${dll}.dll\nEXPORTS\n")
      foreach(pointer IN LISTS pointers)
        string(SUBSTRING "${pointer}" 9 -1 name)
        string(FIND "${symbols}" " T ${name}\n" stub)
        if(NOT stub EQUAL -1)
          string(APPEND definition "  ${name}\n")
        endif()
      endforeach()
      file(WRITE ${folder}/${dll}.def "${definition}")
      execute_process(
        COMMAND ${TITULKY_DLLTOOL} --output-delaylib ${library}
                --def ${folder}/${dll}.def
        RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot make the delay-load library of ${dll}")
      endif()
    endif()
    list(APPEND libraries ${library})
  endforeach()
  set(${variable} ${libraries} delayimp PARENT_SCOPE)
endfunction()
