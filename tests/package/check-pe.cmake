# Reads the PE headers of Windows programs with objdump and fails unless
# each one asks for ASLR with a high-entropy address space, is marked for
# data execution prevention, and needs no DLL of the compiler's runtime
# (libgcc, libstdc++, libssp and winpthreads are linked in).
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
    message(STATUS "${program}: ${flags}; ${imports}")
endforeach()
