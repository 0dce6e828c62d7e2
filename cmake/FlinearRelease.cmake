# The release data of the project version, from NEWS.md.
#
# NEWS.md lists the releases newest first, each as a heading
# "## VERSION (YYYY-MM-DD)" followed by "- " items, continued on indented
# lines. The version of project() must have an entry there: its date is the
# release date of the AppStream metainfo and of the manual pages.
#
# Sets
#   FLINEAR_RELEASE_DATE       YYYY-MM-DD of PROJECT_VERSION
#   FLINEAR_RELEASE_VERSIONS   the versions in NEWS.md, newest first
# and, for each version V in that list, FLINEAR_RELEASE_DATE_<V> and
# FLINEAR_RELEASE_CHANGES_<V>: the items, one line each, continuation lines
# kept as "\n" followed by their text. Items are kept in a string, not a
# list, so that a semicolon in NEWS.md stays text: they are separated by
# "\n- ".

set(flinear_news "${PROJECT_SOURCE_DIR}/NEWS.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${flinear_news}")
file(READ "${flinear_news}" flinear_news_text)
string(REPLACE "\r" "" flinear_news_text "${flinear_news_text}")

set(FLINEAR_RELEASE_VERSIONS "")
set(flinear_version "")
set(flinear_rest "${flinear_news_text}\n")
set(flinear_line_number 0)
while(NOT flinear_rest STREQUAL "")
    string(FIND "${flinear_rest}" "\n" flinear_newline)
    string(SUBSTRING "${flinear_rest}" 0 ${flinear_newline} flinear_line)
    math(EXPR flinear_newline "${flinear_newline} + 1")
    string(SUBSTRING "${flinear_rest}" ${flinear_newline} -1 flinear_rest)
    math(EXPR flinear_line_number "${flinear_line_number} + 1")

    if(flinear_line MATCHES "^## ")
        if(NOT flinear_line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
            message(FATAL_ERROR "NEWS.md:${flinear_line_number}: a release heading is "
                "\"## VERSION (YYYY-MM-DD)\", not \"${flinear_line}\"")
        endif()
        set(flinear_version "${CMAKE_MATCH_1}")
        list(APPEND FLINEAR_RELEASE_VERSIONS "${flinear_version}")
        set(FLINEAR_RELEASE_DATE_${flinear_version} "${CMAKE_MATCH_2}")
        set(FLINEAR_RELEASE_CHANGES_${flinear_version} "")
    elseif(flinear_version STREQUAL "" OR flinear_line STREQUAL "")
        continue()  # the introduction, and blank lines
    elseif(flinear_line MATCHES "^- (.+)$")
        if(NOT FLINEAR_RELEASE_CHANGES_${flinear_version} STREQUAL "")
            string(APPEND FLINEAR_RELEASE_CHANGES_${flinear_version} "\n- ")
        endif()
        string(APPEND FLINEAR_RELEASE_CHANGES_${flinear_version} "${CMAKE_MATCH_1}")
    elseif(flinear_line MATCHES "^ +([^ ].*)$" AND NOT FLINEAR_RELEASE_CHANGES_${flinear_version} STREQUAL "")
        string(APPEND FLINEAR_RELEASE_CHANGES_${flinear_version} "\n${CMAKE_MATCH_1}")
    else()
        message(FATAL_ERROR "NEWS.md:${flinear_line_number}: under a release heading, lines "
            "are \"- \" items or their indented continuations, not \"${flinear_line}\"")
    endif()
endwhile()

foreach(flinear_version IN LISTS FLINEAR_RELEASE_VERSIONS)
    if(FLINEAR_RELEASE_CHANGES_${flinear_version} STREQUAL "")
        message(FATAL_ERROR "NEWS.md: release ${flinear_version} lists no changes")
    endif()
endforeach()
if(NOT DEFINED FLINEAR_RELEASE_DATE_${PROJECT_VERSION})
    message(FATAL_ERROR "NEWS.md has no entry \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" for the "
        "version of project(): add one with the release date and its changes")
endif()
list(GET FLINEAR_RELEASE_VERSIONS 0 flinear_version)
if(NOT flinear_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "NEWS.md begins with release ${flinear_version}, "
        "but project() says ${PROJECT_VERSION}: the newest release comes first")
endif()
set(FLINEAR_RELEASE_DATE "${FLINEAR_RELEASE_DATE_${PROJECT_VERSION}}")
