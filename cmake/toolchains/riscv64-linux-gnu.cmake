# Cross build for Linux on 64-bit RISC-V: a processor that cannot trap
# floating-point faults. Tests run under qemu-riscv64.
#
#   cmake --preset riscv64

set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(flinear_cross_triplet riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
