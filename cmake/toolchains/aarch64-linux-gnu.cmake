# Cross build for 64-bit ARM Linux (arm64) with Debian's cross compiler,
# against Debian's arm64 packages installed beside this machine's
# (multiarch: dpkg --add-architecture arm64), tests run under qemu-aarch64.
#
#   cmake --preset arm64
#
# The arm64 libraries and their CMake packages live in
# /usr/lib/aarch64-linux-gnu, the architecture's own headers in
# /usr/include/aarch64-linux-gnu; CMAKE_LIBRARY_ARCHITECTURE points every
# search there. Qt's build tools (moc, uic, rcc) are this machine's.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(flinear_cross_triplet aarch64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE ${flinear_cross_triplet})
find_program(CMAKE_C_COMPILER ${flinear_cross_triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER ${flinear_cross_triplet}-g++ REQUIRED)

set(QT_HOST_PATH /usr)

# pkg-config (which Qt's packages ask for some system libraries) reads the
# architecture's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${flinear_cross_triplet}/pkgconfig:/usr/share/pkgconfig)

# The programs run on this machine in qemu's user mode. The arm64 dynamic
# loader and libraries are the multiarch ones under /, as on an arm64
# system.
find_program(flinear_qemu qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${flinear_qemu} -L /)
