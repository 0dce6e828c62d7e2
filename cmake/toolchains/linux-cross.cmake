# Cross build for Linux on another processor with Debian's cross compiler;
# programs run on this machine in qemu's user mode, with the target's
# libraries from Debian's cross packages (/usr/<triplet>). Included by the
# toolchain file of each processor, which sets CMAKE_SYSTEM_PROCESSOR and
# flinear_cross_triplet first.

set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER ${flinear_cross_triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER ${flinear_cross_triplet}-g++ REQUIRED)
set(CMAKE_LIBRARY_ARCHITECTURE ${flinear_cross_triplet})

set(CMAKE_FIND_ROOT_PATH /usr/${flinear_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(flinear_qemu qemu-${CMAKE_SYSTEM_PROCESSOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${flinear_qemu} -L /usr/${flinear_cross_triplet})
