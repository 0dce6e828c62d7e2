# Finds a python3 that imports MODULE and stores its path in VARIABLE
# (cached). Debian's Python modules serve the system's Python, which need
# not be the first python3 on the PATH. Fails, naming PACKAGE, when no
# python3 has it.
function(flinear_find_python_with variable module package)
    function(flinear_python_imports result candidate)
        execute_process(COMMAND ${candidate} -c "import ${module}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
        if(failed)
            set(${result} FALSE PARENT_SCOPE)
        endif()
    endfunction()
    find_program(${variable} NAMES python3 VALIDATOR flinear_python_imports)
    if(NOT ${variable})
        message(FATAL_ERROR "No python3 here imports ${module}: install the package ${package} "
            "(tools/setup does)")
    endif()
endfunction()
