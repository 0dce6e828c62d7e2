# Builds that anyone can repeat: the same commit gives the same bytes,
# whoever builds it, in whatever folder, at whatever time
# (tools/check-reproducible proves it).
#
# - Paths: the compilers write the source tree as "." and the build tree as
#   its place in the source tree (or "build" when it lies outside), in debug
#   information and in __FILE__ alike.
# - Dates: every tool that writes one takes SOURCE_DATE_EPOCH, which
#   cmake/source-date-epoch sets from the last commit when the environment
#   does not (FLINEAR_SOURCE_DATE wraps a command in it). The Windows
#   linker writes no time stamp into the PE header.
# - Permissions: installed folders are made with the mode 0755, less what
#   the builder's umask takes away (mkdir applies it); in the packages
#   every folder is 0755 whatever the umask (package-folder-modes.cmake).
#
# Sets FLINEAR_SOURCE_DATE (a command prefix) and FLINEAR_SOURCE_DATE_EPOCH
# (the date at configure time).

# The release date of NEWS.md is the date of a tree that is not a git clone.
set(FLINEAR_SOURCE_DATE "${CMAKE_CURRENT_LIST_DIR}/source-date-epoch"
    "${PROJECT_SOURCE_DIR}" "${FLINEAR_RELEASE_EPOCH}")
execute_process(COMMAND ${FLINEAR_SOURCE_DATE}
    OUTPUT_VARIABLE FLINEAR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE flinear_status)
if(NOT flinear_status EQUAL 0)
    message(FATAL_ERROR "cmake/source-date-epoch failed (${flinear_status})")
endif()

# The source tree's path, and the build tree's, mapped away. The build
# tree's map is given last, so that it wins where it lies inside the source
# tree.
file(RELATIVE_PATH flinear_build_in_source "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
if(flinear_build_in_source MATCHES "^\\.\\./" OR IS_ABSOLUTE "${flinear_build_in_source}")
    set(flinear_build_in_source build)
elseif(flinear_build_in_source STREQUAL "")
    set(flinear_build_in_source .)
endif()
add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=${flinear_build_in_source}>")

if(MINGW)
    # The PE header's TimeDateStamp: 0 rather than the time of the link.
    add_link_options(LINKER:--no-insert-timestamp)
endif()

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
