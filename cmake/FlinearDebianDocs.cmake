# The Debian package's documentation files, made from the project's own:
#
#   /usr/share/doc/flinear/copyright     machine-readable (DEP-5), from LICENSE
#   /usr/share/doc/flinear/changelog.gz  Debian changelog, from NEWS.md
#
# The package is native (its version is the project's, with no Debian
# revision), so its changelog is changelog.gz, not changelog.Debian.gz.
# Included by FlinearPackaging.cmake after the CPack settings, whose
# maintainer signs the changelog entries; release-data.py writes them.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(flinear_debian_docs "${PROJECT_BINARY_DIR}/debian-docs")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
execute_process(COMMAND ${FLINEAR_RELEASE_DATA} debian-docs
        --news "${PROJECT_SOURCE_DIR}/NEWS.md" --license "${PROJECT_SOURCE_DIR}/LICENSE"
        --package "${CPACK_PACKAGE_NAME}" --maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}"
        --homepage "${PROJECT_HOMEPAGE_URL}" --output "${flinear_debian_docs}"
    ERROR_VARIABLE error
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
endif()

install(FILES "${flinear_debian_docs}/copyright" "${flinear_debian_docs}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")
