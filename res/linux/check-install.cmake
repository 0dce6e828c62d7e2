# Installs the build tree into a scratch DESTDIR and checks the desktop
# integration there: the files are where desktops look for them, the icons are
# the committed pictures, and the names in the desktop file and the metainfo
# point at files that were installed. The manual pages and the package's
# copyright file and changelog must be installed too.
#
# Run with cmake -P; see res/linux/CMakeLists.txt for the variables.

foreach(var BUILD_DIR DESTDIR PREFIX DATADIR BINDIR MANDIR DOCDIR VERSION
        DESKTOP_ID APPSTREAM_ID ICON_NAME ICON_SIZES PICTURES_DIR EXPECT_GUI)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check-install.cmake: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${DESTDIR}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${DESTDIR}"
        ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(root "${DESTDIR}${PREFIX}")
set(failures "")

function(expect_file path)
    if(NOT EXISTS "${root}/${path}" OR IS_DIRECTORY "${root}/${path}")
        set(failures "${failures}\n  missing: ${path}" PARENT_SCOPE)
    endif()
endfunction()

function(expect_same installed source)
    if(NOT EXISTS "${root}/${installed}")
        set(failures "${failures}\n  missing: ${installed}" PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        "${root}/${installed}" "${source}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        set(failures "${failures}\n  ${installed} is not ${source}" PARENT_SCOPE)
    endif()
endfunction()

set(desktop "${DATADIR}/applications/${DESKTOP_ID}")
set(metainfo "${DATADIR}/metainfo/${APPSTREAM_ID}.metainfo.xml")
expect_file("${desktop}")
expect_file("${metainfo}")
expect_file("${BINDIR}/flinear-cli")
expect_file("${MANDIR}/man1/flinear-cli.1.gz")
if(EXPECT_GUI)
    expect_file("${BINDIR}/flinear")
    expect_file("${MANDIR}/man1/flinear.1.gz")
endif()
expect_file("${DOCDIR}/copyright")
expect_file("${DOCDIR}/changelog.gz")
foreach(size IN LISTS ICON_SIZES)
    expect_same("${DATADIR}/icons/hicolor/${size}x${size}/apps/${ICON_NAME}.png"
        "${PICTURES_DIR}/mainicon-${size}.png")
endforeach()
expect_same("${DATADIR}/icons/hicolor/scalable/apps/${ICON_NAME}.svg"
    "${PICTURES_DIR}/mainicon.svg")

# The names inside the files agree with the installed files.
if(EXISTS "${root}/${desktop}")
    file(STRINGS "${root}/${desktop}" lines)
    set(exec "")
    set(icon "")
    set(wmclass "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^Exec=([^ ]+)")
            set(exec "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^Icon=(.+)$")
            set(icon "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^StartupWMClass=(.+)$")
            set(wmclass "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT exec STREQUAL "flinear")
        set(failures "${failures}\n  Exec runs '${exec}', not flinear")
    endif()
    if(NOT icon STREQUAL ICON_NAME)
        set(failures "${failures}\n  Icon is '${icon}', installed icon is ${ICON_NAME}")
    endif()
    # Qt names the X11 window class after the executable.
    if(NOT wmclass STREQUAL exec)
        set(failures "${failures}\n  StartupWMClass '${wmclass}' is not the executable '${exec}'")
    endif()
endif()
if(EXISTS "${root}/${metainfo}")
    file(READ "${root}/${metainfo}" xml)
    if(NOT xml MATCHES "<id>([^<]+)</id>" OR NOT CMAKE_MATCH_1 STREQUAL APPSTREAM_ID)
        set(failures "${failures}\n  metainfo id '${CMAKE_MATCH_1}' is not ${APPSTREAM_ID}")
    endif()
    if(NOT xml MATCHES "<launchable type=\"desktop-id\">([^<]+)</launchable>")
        set(failures "${failures}\n  metainfo has no desktop-id launchable")
    elseif(NOT EXISTS "${root}/${DATADIR}/applications/${CMAKE_MATCH_1}")
        set(failures "${failures}\n  metainfo launches ${CMAKE_MATCH_1}, which is not installed")
    endif()
    if(NOT xml MATCHES "<release version=\"([^\"]+)\"" OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
        set(failures "${failures}\n  metainfo's newest release is '${CMAKE_MATCH_1}', not ${VERSION}")
    endif()
    string(REGEX MATCHALL "<binary>[^<]+</binary>" binaries "${xml}")
    foreach(b IN LISTS binaries)
        string(REGEX REPLACE "</?binary>" "" b "${b}")
        if(b STREQUAL "flinear" AND NOT EXPECT_GUI)
            continue()
        endif()
        expect_file("${BINDIR}/${b}")
    endforeach()
endif()

if(failures)
    message(FATAL_ERROR "install layout under ${root} is wrong:${failures}")
endif()
message(STATUS "install layout under ${root} is complete")
