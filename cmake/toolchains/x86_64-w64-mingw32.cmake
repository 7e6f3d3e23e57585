# Windows x64 with Debian's mingw-w64 (the posix thread model), its zlib
# (libz-mingw-w64-dev) and the libraries that scripts/windows-deps.sh builds
# from Debian's source packages into BRAVIK_WINDOWS_DEPS. The programs run
# under Wine through scripts/wine-run.sh, in the build folder's own prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(BRAVIK_WINDOWS_DEPS "" CACHE PATH "Prefix of the Windows builds of SDL2, Dear ImGui, libpng, libsamplerate, GoogleTest")
# The compiler checks read this file again in a project of their own, which
# must see the same prefix (the pkg-config search below is the process's).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRAVIK_WINDOWS_DEPS BRAVIK_WINE_DIR)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BRAVIK_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(BRAVIK_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${BRAVIK_WINDOWS_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/x86_64-w64-mingw32/lib/pkgconfig")
endif()
# zlib linked in, as the other libraries are.
set(ZLIB_USE_STATIC_LIBS ON)
# The C and C++ runtimes and the threads library go into each program and DLL:
# the programs need no DLL but SDL2.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(BRAVIK_WINE_DIR "" CACHE PATH "Folder of the private Wine prefix the programs run in (default: BUILD/wine)")
if(NOT BRAVIK_WINE_DIR)
  set(BRAVIK_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh ${BRAVIK_WINE_DIR})
