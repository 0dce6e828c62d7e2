# Reads the PE headers of Windows programs with objdump and fails unless
# each one asks for ASLR with a high-entropy address space, is marked for
# data execution prevention, and needs no DLL of the compiler's runtime
# (libgcc, libstdc++, libssp and winpthreads are linked in); and unless it
# ships without debug information or a symbol table, its debug
# information in the file beside it that its .gnu_debuglink names.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump "-DPROGRAMS=a.exe;b.exe" -P check-pe.cmake

cmake_minimum_required(VERSION 3.25)

# objdump OPTION FILE's output into OUT; false in READ when objdump fails,
# which is an error.
function(objdump option file out read)
    execute_process(COMMAND "${OBJDUMP}" ${option} "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(status EQUAL 0)
        set(${read} TRUE PARENT_SCOPE)
    else()
        message(SEND_ERROR "${OBJDUMP} ${option} cannot read ${file} (${status})")
        set(${read} FALSE PARENT_SCOPE)
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(program IN LISTS PROGRAMS)
    set(debug_file "")
    objdump(-p "${program}" headers read)
    if(NOT read)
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

    objdump(-h "${program}" sections read)
    if(NOT read)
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
    objdump(--dwarf=links "${program}" links read)
    get_filename_component(folder "${program}" DIRECTORY)
    if(NOT read)
        continue()
    elseif(NOT links MATCHES "Separate debug info file: ([^\n]+)\n")
        message(SEND_ERROR "${program}: no .gnu_debuglink to its debug information")
    elseif(NOT EXISTS "${folder}/${CMAKE_MATCH_1}")
        message(SEND_ERROR "${program}: its .gnu_debuglink names ${CMAKE_MATCH_1}, which is not beside it")
    else()
        set(debug_file "${folder}/${CMAKE_MATCH_1}")
        objdump(-h "${debug_file}" debug_sections read)
        if(read AND NOT debug_sections MATCHES "\\.debug_info")
            message(SEND_ERROR "${debug_file}: holds no debug information (.debug_info)")
        endif()
    endif()
    message(STATUS "${program}: ${flags}; ${imports}; no debug sections, debug information in ${debug_file}")
endforeach()
