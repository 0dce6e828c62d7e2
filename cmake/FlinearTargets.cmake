# Compile settings shared by every target of the project.
#
# All arithmetic is plain IEEE 754 in the width the code names: SSE2 only, no
# fused multiply-add, no fast-math, and the default -ftrapping-math.

function(flinear_target_defaults target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Wpedantic
            -ffp-contract=off -fno-fast-math)
        if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
            target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
        endif()
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 /fp:strict)
    endif()
endfunction()

# Code in which a floating-point operation may trap. The fault conversion
# throws from the signal handler, so the faulting instruction must be able to
# unwind (-fnon-call-exceptions), an unused faulting operation must not be
# deleted, and no operation may be moved into a branch where it would no
# longer run.
function(flinear_trapping_code target)
    flinear_target_defaults(${target})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE
            -fnon-call-exceptions -fno-delete-dead-exceptions -fno-tree-sink -ftrapping-math)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE
            -fnon-call-exceptions -ftrapping-math -ffp-exception-behavior=strict)
    endif()
endfunction()
