# Reads the PE headers of Windows programs with objdump and fails unless
# each one asks for ASLR with a high-entropy address space, is marked for
# data execution prevention, and needs no DLL of the compiler's runtime
# (libgcc, libstdc++, libssp and winpthreads are linked in); and unless it
# ships without debug information or a symbol table, its debug
# information in the file beside it that its .gnu_debuglink names.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump "-DPROGRAMS=a.exe;b.exe" -P check-pe.cmake

cmake_minimum_required(VERSION 3.25)

foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND "${OBJDUMP}" -p "${program}"
        OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "${OBJDUMP} cannot read ${program}")
        continue()
    endif()
    # The characteristics' names follow the hexadecimal value, one per line.
    if(NOT headers MATCHES "DllCharacteristics[ \t]+([0-9a-fA-F]+)\n((\t+[A-Z_]+\n)*)")
        message(SEND_ERROR "${program}: no DllCharacteristics in its PE header")
        continue()
    endif()
    string(REGEX MATCHALL "[A-Z_]+" flags "${CMAKE_MATCH_2}")
    foreach(wanted HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT)
        if(NOT wanted IN_LIST flags)
            message(SEND_ERROR "${program}: ${wanted} missing from DllCharacteristics ${CMAKE_MATCH_1} (${flags})")
        endif()
    endforeach()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    foreach(import IN LISTS imports)
        if(import MATCHES "(libgcc|libstdc|libssp|libwinpthread)")
            message(SEND_ERROR "${program}: needs the compiler's runtime DLL (${import})")
        endif()
    endforeach()

    execute_process(COMMAND "${OBJDUMP}" -h "${program}"
        OUTPUT_VARIABLE sections RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "${OBJDUMP} -h cannot read ${program}")
        continue()
    endif()
    string(REGEX MATCHALL "\n +[0-9]+ +\\.(z?debug_[a-z_.]*|stab[a-z]*)" debug_sections "${sections}")
    if(debug_sections)
        string(REGEX REPLACE "\n +[0-9]+ +" "" debug_sections "${debug_sections}")
        message(SEND_ERROR "${program}: ships with debug sections: ${debug_sections}")
    endif()
    if(NOT headers MATCHES "\n\tsymbols stripped\n")
        message(SEND_ERROR "${program}: ships with a symbol table")
    endif()
    execute_process(COMMAND "${OBJDUMP}" --dwarf=links "${program}"
        OUTPUT_VARIABLE links RESULT_VARIABLE status)
    get_filename_component(folder "${program}" DIRECTORY)
    if(NOT status EQUAL 0 OR NOT links MATCHES "Separate debug info file: ([^\n]+)\n")
        message(SEND_ERROR "${program}: no .gnu_debuglink to its debug information")
    elseif(NOT EXISTS "${folder}/${CMAKE_MATCH_1}")
        message(SEND_ERROR "${program}: its .gnu_debuglink names ${CMAKE_MATCH_1}, which is not beside it")
    else()
        set(debug_file "${folder}/${CMAKE_MATCH_1}")
        execute_process(COMMAND "${OBJDUMP}" -h "${debug_file}"
            OUTPUT_VARIABLE debug_sections RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR NOT debug_sections MATCHES "\\.debug_info")
            message(SEND_ERROR "${debug_file}: holds no debug information (.debug_info)")
        endif()
    endif()
    message(STATUS "${program}: ${flags}; ${imports}; no debug sections, debug information in ${debug_file}")
endforeach()
