# Cross build for 64-bit Windows with MinGW-w64 (Debian's win32-thread
# variant), tests run under Wine.
#
#   cmake --preset windows
#
# The programs link libgcc and libstdc++ statically, so they need no DLL
# beside them. Programs built here run on this machine through wine-run,
# in a Wine prefix of the build tree's own (<build>/wineprefix).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(flinear_mingw_triplet x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${flinear_mingw_triplet}-gcc-win32 REQUIRED)
find_program(CMAKE_CXX_COMPILER ${flinear_mingw_triplet}-g++-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER ${flinear_mingw_triplet}-windres REQUIRED)
find_program(CMAKE_AR ${flinear_mingw_triplet}-gcc-ar-win32 REQUIRED)
find_program(CMAKE_RANLIB ${flinear_mingw_triplet}-gcc-ranlib-win32 REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${flinear_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Windows 7 and later: the vectored fault handler and the locale queries
# are all there.
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wineprefix)
