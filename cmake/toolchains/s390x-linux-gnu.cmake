# Cross build for Linux on IBM Z (s390x): a big-endian processor that traps
# floating-point faults. Tests run under qemu-s390x.
#
#   cmake --preset s390x

set(CMAKE_SYSTEM_PROCESSOR s390x)
set(flinear_cross_triplet s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
