# The release date of the project version, from NEWS.md, read by
# release-data.py (which also checks NEWS.md's form and that the version of
# project() is its newest release).
#
# Sets
#   FLINEAR_RELEASE_DATE    YYYY-MM-DD of PROJECT_VERSION: the release date of
#                           the AppStream metainfo and of the manual pages
#   FLINEAR_RELEASE_EPOCH   its midnight UTC, in seconds since 1970
#   FLINEAR_RELEASE_DATA    the command that runs release-data.py

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(FLINEAR_RELEASE_DATA "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/release-data.py")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/NEWS.md" "${CMAKE_CURRENT_LIST_DIR}/release-data.py")
execute_process(COMMAND ${FLINEAR_RELEASE_DATA} release "${PROJECT_SOURCE_DIR}/NEWS.md" "${PROJECT_VERSION}"
    OUTPUT_VARIABLE flinear_release OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE flinear_release_error
    RESULT_VARIABLE flinear_release_status)
if(NOT flinear_release_status EQUAL 0)
    message(FATAL_ERROR "${flinear_release_error}")
endif()
list(GET flinear_release 0 FLINEAR_RELEASE_DATE)
list(GET flinear_release 1 FLINEAR_RELEASE_EPOCH)
