# Compile settings shared by every target of the project.
#
# All arithmetic is plain IEEE 754 in the width the code names: SSE2 only, no
# fused multiply-add, no fast-math, and the default -ftrapping-math.

# The code needs GCC or Clang: the fault conversion and the floating-point
# settings are written in GNU C++ and GNU assembly.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "flinear builds with GCC or Clang (MinGW-w64 for Windows), "
        "not ${CMAKE_CXX_COMPILER_ID}")
endif()

# Sanitizers and libFuzzer replace the C library's string functions with
# their own checked ones, which the fortified versions would bypass.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR FLINEAR_BUILD_FUZZERS)
    set(flinear_sanitized ON)
else()
    set(flinear_sanitized OFF)
endif()

# A build option that takes one of the given values; `default` unless the
# cache holds one already.
function(flinear_choice name default description)
    set(${name} ${default} CACHE STRING "${description}")
    set_property(CACHE ${name} PROPERTY STRINGS ${ARGN})
    if(NOT ${name} IN_LIST ARGN)
        list(JOIN ARGN ", " choices)
        message(FATAL_ERROR "${name} must be one of ${choices}, not '${${name}}'")
    endif()
endfunction()

# x86 processors: SSE2 for the arithmetic, and the floating-point settings
# in the x87 and SSE registers.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86|x86)$")
    set(flinear_x86 ON)
else()
    set(flinear_x86 OFF)
endif()

# How a floating-point fault of the program's arithmetic is detected:
# trapped by the processor, or read from the status flags after each
# operation that may fault. x86 and s390x processors trap; most others
# (ARM, RISC-V) cannot, and a program built for traps falls back to the
# flags at start where the processor refuses them.
if(flinear_x86 OR CMAKE_SYSTEM_PROCESSOR MATCHES "^s390x?$")
    set(flinear_default_fault_detection traps)
else()
    set(flinear_default_fault_detection flags)
endif()
flinear_choice(FLINEAR_FAULT_DETECTION ${flinear_default_fault_detection}
    "How floating-point faults are detected: traps (where the processor traps) or flags (status flags)"
    traps flags)

function(flinear_target_defaults target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Wpedantic
        -ffp-contract=off -fno-fast-math)
    if(flinear_x86)
        target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
    flinear_hardening(${target})
endfunction()

# The hardening that distributions build programs with (Debian's
# dpkg-buildflags): stack protection, fortified C library calls where the
# optimiser can see buffer sizes, and on ELF systems position-independent
# executables (CMAKE_POSITION_INDEPENDENT_CODE) with read-only relocations
# bound at start. The static Windows programs get the stack protection and
# fortification from MinGW-w64's libssp; ASLR with high entropy and DEP are
# its linker's defaults there.
function(flinear_hardening target)
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
    target_link_options(${target} PRIVATE -fstack-protector-strong)
    if(NOT flinear_sanitized)
        target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
    if(NOT WIN32)
        target_compile_options(${target} PRIVATE -fstack-clash-protection)
        target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
    endif()
endfunction()

# Code in which a floating-point operation may fault. The fault conversion
# throws from the signal handler, so the faulting instruction must be able to
# unwind (-fnon-call-exceptions), an unused faulting operation must not be
# deleted, and no operation may be moved into a branch where it would no
# longer run.
function(flinear_trapping_code target)
    flinear_target_defaults(${target})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE
            -fnon-call-exceptions -fno-delete-dead-exceptions -fno-tree-sink -ftrapping-math)
    else()
        target_compile_options(${target} PRIVATE
            -fnon-call-exceptions -ftrapping-math -ffp-exception-behavior=strict)
    endif()
endfunction()

# A program whose entry point is wmain or wWinMain, which take the command
# line in UTF-16 on Windows.
function(flinear_wide_entry_point target)
    if(MINGW)
        target_link_options(${target} PRIVATE -municode)
    endif()
endfunction()

# Installs a program into the binaries' folder. On ELF systems the compiler's
# version notes (.comment) go, as a distribution's packaging strips them.
function(flinear_install_program target)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(NOT WIN32 AND CMAKE_OBJCOPY)
        install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
            COMMAND_ERROR_IS_FATAL ANY)")
    endif()
endfunction()
