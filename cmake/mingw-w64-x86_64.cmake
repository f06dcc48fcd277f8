# Cross toolchain for the Windows program: MinGW-w64 for x86_64 with the
# posix thread model (std::thread, std::mutex), from Debian's
# g++-mingw-w64-x86-64-posix. Programs built for Windows run under Wine
# (CTest, gtest) through CMAKE_CROSSCOMPILING_EMULATOR.
#
# TITULKY_WINDOWS_DEPS names the prefix that scripts/build-windows-deps
# fills (curl, expat, PCRE2, GoogleTest, and views of the host's header-only
# libraries); packages are looked up there and in the MinGW-w64 sysroot
# only, never among the host's libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TITULKY_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TITULKY_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TITULKY_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TITULKY_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TITULKY_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TITULKY_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TITULKY_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${TITULKY_MINGW_TRIPLET})
if(TITULKY_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TITULKY_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the .pc files of the prefix, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${TITULKY_WINDOWS_DEPS}/lib/pkgconfig:/usr/${TITULKY_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Wine runs in a prefix of the build folder's own, quietly, so that tests
# neither touch ~/.wine nor print Wine's debug channels.
find_program(TITULKY_WINE_PROGRAM NAMES wine wine64)
if(TITULKY_WINE_PROGRAM)
  set(TITULKY_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH
      "The Wine prefix the Windows tests run in")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "WINEPREFIX=${TITULKY_WINE_PREFIX}" WINEDEBUG=-all
          "WINEDLLOVERRIDES=mscoree,mshtml=" ${TITULKY_WINE_PROGRAM})
endif()
