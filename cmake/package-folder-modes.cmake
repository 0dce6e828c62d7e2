# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once it has installed the files
# into its staging folder, before it packs them: every folder there gets the
# mode 0755, as Debian wants its packages' folders and as every user must
# be able to read them. install() makes the folders with mkdir, so that
# their mode is masked by the builder's umask (0700 under umask 077);
# the files it installs have their modes set outright and need nothing.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
    message(FATAL_ERROR "cpack's staging folder \"${CPACK_TEMPORARY_DIRECTORY}\" is not a folder")
endif()
file(GLOB_RECURSE flinear_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(flinear_folders "${CPACK_TEMPORARY_DIRECTORY}")
foreach(flinear_path IN LISTS flinear_staged)
    if(IS_DIRECTORY "${flinear_path}" AND NOT IS_SYMLINK "${flinear_path}")
        list(APPEND flinear_folders "${flinear_path}")
    endif()
endforeach()
file(CHMOD ${flinear_folders} PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
