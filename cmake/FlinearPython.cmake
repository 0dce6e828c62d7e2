# The build's and the tests' scripts run with the system's python3 where
# there is one: Debian's, which tools/setup installs and whose modules the
# scripts import. A version manager's python3 found first on the PATH
# starts through a shim that takes about ten times as long, which every
# script a test runs, and every search of FindPython, would pay again.
# -DPython3_EXECUTABLE=... chooses another.
if(NOT DEFINED Python3_EXECUTABLE AND NOT CMAKE_HOST_WIN32 AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The python3 that runs the build's and the tests' scripts")
endif()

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
