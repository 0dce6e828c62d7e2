# CPack: the Debian package of the program.
#
#   cmake --build <dir> && (cd <dir> && cpack -G DEB)
#
# The package holds everything the install rules put under /usr: flinear,
# flinear-cli, their manual pages, the desktop file, the AppStream metainfo,
# the icons, and the copyright file and changelog that
# FlinearDebianDocs.cmake makes of LICENSE and NEWS.md. Its version is the
# project's. Its library dependencies (Qt 6, libstdc++, libc) are worked out
# by dpkg-shlibdeps (package dpkg-dev) from the installed binaries; the fonts
# are named by hand (FLINEAR_FONT_PACKAGES), since the window's Arial and the
# error dialog's fallback resolve to Liberation Sans.

set(CPACK_PACKAGE_NAME flinear)
set(CPACK_PACKAGE_VENDOR "The flinear developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Solves the linear equation 0 = ax + b")
set(CPACK_PACKAGE_DESCRIPTION
    "A small program with one window, titled Lösen linearer Gleichungen, reads
the coefficients a and b and shows the solution x = -b / a of 0 = ax + b,
or an input error when a is zero. Numbers follow the regional settings.
The package also holds flinear-cli, the same solver on the command line.")

# The packages' dates (the files' times in the archives) are the commit's:
# cpack reads this file before it packs, and sets SOURCE_DATE_EPOCH, which
# it dates the archives' entries by, unless the environment sets it.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
string(REPLACE ";" "\" \"" flinear_source_date_command "${FLINEAR_SOURCE_DATE}")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}"
    "execute_process(COMMAND \"${flinear_source_date_command}\"\n"
    "    OUTPUT_VARIABLE flinear_epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE flinear_status)\n"
    "if(NOT flinear_status EQUAL 0)\n"
    "    message(FATAL_ERROR \"cmake/source-date-epoch failed (\${flinear_status})\")\n"
    "endif()\n"
    "set(ENV{SOURCE_DATE_EPOCH} \"\${flinear_epoch}\")\n")

# Before cpack packs its staging folder, every folder in it is given the
# mode 0755 (package-folder-modes.cmake): install() makes folders with
# mkdir, whose mode the builder's umask masks whatever
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS asks, so that a build under
# umask 077 would ship folders that only root can read.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package-folder-modes.cmake")

# After cpack, Debian's strip-nondeterminism writes each package again
# without the builder's user id, umask and times
# (package-strip-nondeterminism.cmake).
find_program(FLINEAR_STRIP_NONDETERMINISM strip-nondeterminism)
set(CPACK_FLINEAR_STRIP_NONDETERMINISM "${FLINEAR_STRIP_NONDETERMINISM}")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package-strip-nondeterminism.cmake")

if(WIN32)
    # Windows: a ZIP of the programs in bin/, to unpack anywhere.
    #   cmake --build build/windows && (cd build/windows && cpack -G ZIP)
    # The build has stripped them already (flinear_separate_debug_info).
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
    set(CPACK_STRIP_FILES OFF)
    include(CPack)
    return()
endif()

# The Debian package's programs are stripped by cpack.
set(CPACK_STRIP_FILES ON)

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The flinear developers <flinear@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN FLINEAR_FONT_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# A cross build makes the package of the processor it is built for, by
# Debian's name for it (arm64 for aarch64-linux-gnu); dpkg-shlibdeps then
# reads the dependencies off that architecture's installed libraries.
if(CMAKE_CROSSCOMPILING)
    execute_process(
        COMMAND dpkg-architecture --host-type ${CMAKE_LIBRARY_ARCHITECTURE} --query DEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE dpkg_architecture_error RESULT_VARIABLE dpkg_architecture_status)
    if(NOT dpkg_architecture_status EQUAL 0)
        message(FATAL_ERROR "No Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE} "
            "(dpkg-architecture, package dpkg-dev: ${dpkg_architecture_status}): ${dpkg_architecture_error}")
    endif()
endif()
if(FLINEAR_TOOLKIT STREQUAL "Qt")
    # Qt's Wayland platform: with it a Wayland desktop runs the window as a
    # native client; without it Qt falls back to X11 through Xwayland.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/FlinearDebianDocs.cmake)

include(CPack)
