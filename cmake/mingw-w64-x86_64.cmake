# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64-posix). The programs run under wine64, whose loader
# Debian keeps outside PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR ${mingw_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build's programs (the resource compiler, the tests) run under wine64,
# in a wine prefix of the build folder, without wine's debug chatter, and find
# the stand-in runtime's DLL (in the build's program folder, bin/) on wine's
# search path (drive Z: is /).
find_program(QUORVIK_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(QUORVIK_WINE64)
  string(REPLACE "/" "\\" runtime_folder "Z:${CMAKE_BINARY_DIR}/bin")
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" "WINEPATH=${runtime_folder}" WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= "${QUORVIK_WINE64}")
endif()

# The C++ and thread runtimes linked in, so the programs need no DLLs beside
# them but the stand-in runtime's and the plug-in's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
