# Compiles the locales the tests read into OUTPUT, for use with LOCPATH, in
# the BYTE_ORDER of the programs that read them (BIG_ENDIAN or
# LITTLE_ENDIAN; this machine's if not given). Locales already there are
# kept: several builds, and test runs at the same time, may share OUTPUT.
# Each locale is compiled into a folder of its own and moved into place
# when complete, under a lock on OUTPUT.
find_program(LOCALEDEF localedef REQUIRED)
set(byte_order_option)
if(BYTE_ORDER STREQUAL "BIG_ENDIAN")
    set(byte_order_option --big-endian)
elseif(BYTE_ORDER STREQUAL "LITTLE_ENDIAN")
    set(byte_order_option --little-endian)
endif()
set(locales
    "de_DE UTF-8 de_DE.UTF-8"
    "en_US UTF-8 en_US.UTF-8"
    "de_CH UTF-8 de_CH.UTF-8"
    "fr_FR UTF-8 fr_FR.UTF-8"
    "de_DE ISO-8859-1 de_DE.ISO-8859-1")
file(MAKE_DIRECTORY ${OUTPUT})
file(LOCK ${OUTPUT} DIRECTORY GUARD PROCESS TIMEOUT 600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
    message(FATAL_ERROR "the locale folder ${OUTPUT} cannot be locked: ${locked}")
endif()
foreach(entry IN LISTS locales)
    separate_arguments(parts UNIX_COMMAND "${entry}")
    list(GET parts 0 source)
    list(GET parts 1 charmap)
    list(GET parts 2 name)
    if(EXISTS ${OUTPUT}/${name}/LC_NUMERIC)
        continue()
    endif()
    set(partial ${OUTPUT}/${name}.partial)
    file(REMOVE_RECURSE ${partial} ${OUTPUT}/${name})
    # localedef exits with 1 for warnings about the locale sources.
    execute_process(COMMAND ${LOCALEDEF} --no-archive ${byte_order_option} -i ${source} -f ${charmap} ${partial}
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT EXISTS ${partial}/LC_NUMERIC)
        message(FATAL_ERROR "localedef could not compile ${name} (exit ${result}): ${errors}")
    endif()
    file(RENAME ${partial} ${OUTPUT}/${name})
endforeach()
