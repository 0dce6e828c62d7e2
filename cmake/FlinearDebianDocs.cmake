# The Debian package's documentation files, made from the project's own:
#
#   /usr/share/doc/flinear/copyright     machine-readable (DEP-5), from LICENSE
#   /usr/share/doc/flinear/changelog.gz  Debian changelog, from NEWS.md
#
# The package is native (its version is the project's, with no Debian
# revision), so its changelog is changelog.gz, not changelog.Debian.gz.
# Included by FlinearPackaging.cmake after the CPack settings, whose
# maintainer signs the changelog entries; FlinearRelease.cmake has read
# NEWS.md before.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(flinear_license "${PROJECT_SOURCE_DIR}/LICENSE")
set(flinear_debian_docs "${PROJECT_BINARY_DIR}/debian-docs")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${flinear_license}")
find_program(FLINEAR_GZIP gzip REQUIRED)

# "Tue, 15 Dec 2026 00:00:00 +0000" for "2026-12-15", as dpkg-parsechangelog
# wants the date of a changelog entry.
function(flinear_rfc2822_date iso_date out_var)
    if(NOT iso_date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "not a date YYYY-MM-DD: ${iso_date}")
    endif()
    set(year ${CMAKE_MATCH_1})
    math(EXPR month "1${CMAKE_MATCH_2} - 100")  # without a leading zero
    math(EXPR day "1${CMAKE_MATCH_3} - 100")
    # Sakamoto's day of the week, 0 for Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${out_var} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# The changelog: one entry for each release of NEWS.md, newest first.
set(changelog "")
foreach(version IN LISTS FLINEAR_RELEASE_VERSIONS)
    string(REPLACE "\n- " "\n  * " items "${FLINEAR_RELEASE_CHANGES_${version}}")
    # Continuation lines (a newline not followed by "  * ") line up under the item's text.
    string(REGEX REPLACE "\n([^ ])" "\n    \\1" items "${items}")
    flinear_rfc2822_date("${FLINEAR_RELEASE_DATE_${version}}" date)
    string(APPEND changelog
        "${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n"
        "  * ${items}\n\n"
        " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n\n")
endforeach()
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
file(WRITE "${flinear_debian_docs}/changelog" "${changelog}")
execute_process(COMMAND "${FLINEAR_GZIP}" -9n --stdout "${flinear_debian_docs}/changelog"
    OUTPUT_FILE "${flinear_debian_docs}/changelog.gz"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${flinear_debian_docs}/changelog failed: ${rc}")
endif()

# The copyright file: LICENSE's copyright line, and its text as the licence
# of every file. Debian calls the MIT licence "Expat".
file(READ "${flinear_license}" license)
string(REPLACE "\r" "" license "${license}")
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE is not \"MIT License\", a blank line, \"Copyright (c) ...\" "
        "and the licence text: update ${CMAKE_CURRENT_LIST_FILE} with it")
endif()
set(copyright_holders "${CMAKE_MATCH_1}")
set(license_text "${CMAKE_MATCH_2}")
# Continuation lines of a field begin with a space; an empty line is " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
file(WRITE "${flinear_debian_docs}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "Upstream-Contact: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}\n"
    "Source: ${PROJECT_HOMEPAGE_URL}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${copyright_holders}\n"
    "License: Expat\n"
    " ${license_text}\n")

install(FILES "${flinear_debian_docs}/copyright" "${flinear_debian_docs}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")
