# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it made: Debian's
# strip-nondeterminism writes each again without what the builder put into
# it. Measured on cpack's packages:
#
# - a ZIP: the tool orders the entries by name, dates them
#   SOURCE_DATE_EPOCH (also in their extra fields), gives them the mode
#   0644, or 0755 where the owner may execute, and clears the builder's
#   user and group ids. It keeps cpack's compressed data.
# - a Debian package: its handler of ar archives, which it only applies to
#   files named *.a unless asked for by name, gives the member headers
#   (debian-binary, control.tar.*, data.tar.*) the owner 0:0, the date
#   SOURCE_DATE_EPOCH and the mode 644 in place of the one that cpack took
#   from files it wrote under the builder's umask (dpkg-deb writes 100644
#   there; dpkg and lintian read either). The members themselves need
#   nothing: cpack writes their entries owned by root, dated
#   SOURCE_DATE_EPOCH and in the order of their names, and the folders'
#   modes are set before it packs (package-folder-modes.cmake).
#
# CPACK_FLINEAR_STRIP_NONDETERMINISM is the tool's path, found at configure
# time; SOURCE_DATE_EPOCH is set by CPACK_PROJECT_CONFIG_FILE.
if(NOT CPACK_FLINEAR_STRIP_NONDETERMINISM)
    message(FATAL_ERROR "strip-nondeterminism not found: install the package strip-nondeterminism "
        "(tools/setup does) and configure again")
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a number of seconds")
endif()
foreach(flinear_package IN LISTS CPACK_PACKAGE_FILES)
    if(flinear_package MATCHES "[.]deb$")
        set(flinear_type ar)
    elseif(flinear_package MATCHES "[.]zip$")
        set(flinear_type zip)
    else()
        message(FATAL_ERROR "${flinear_package} is neither a .deb nor a .zip")
    endif()
    execute_process(
        COMMAND "${CPACK_FLINEAR_STRIP_NONDETERMINISM}" --normalizers +ar --type ${flinear_type}
            --timestamp "$ENV{SOURCE_DATE_EPOCH}" "${flinear_package}"
        RESULT_VARIABLE flinear_status)
    if(NOT flinear_status EQUAL 0)
        message(FATAL_ERROR "strip-nondeterminism failed on ${flinear_package} (${flinear_status})")
    endif()
endforeach()
