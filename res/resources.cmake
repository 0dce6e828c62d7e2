# The resources built into the windowed program, one list for every
# toolkit: each entry is NAME|KIND|FILE, the file relative to res/.
#
#   form     a form description, read as raw bytes
#   picture  a PNG picture, read as raw bytes
#   picture-2x  the picture NAME drawn at twice its size, for screens scaled
#            by 2 and more; only toolkits that scale the window themselves
#            take it (Windows stretches a program without DPI awareness)
#   icon     the application icon: FILE is the .ico with every size; where a
#            toolkit takes single pictures, the PNGs beside it named
#            <stem>-<size>.png, one per size of FLINEAR_RESOURCE_ICON_SIZES
set(FLINEAR_RESOURCES
    "TFLINEAR|form|TFLINEAR.form"
    "BTN_CLOSE|picture|pictures/btn_close.png"
    "BTN_CLOSE|picture-2x|pictures/btn_close@2x.png"
    "MAINICON|icon|pictures/mainicon.ico")
set(FLINEAR_RESOURCE_ICON_SIZES 16 32 48 64 128 256)
set(FLINEAR_RESOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Calls FUNCTION(NAME KIND FILE) for each resource, FILE as an absolute path.
macro(flinear_foreach_resource function)
    foreach(flinear_resource_entry IN LISTS FLINEAR_RESOURCES)
        string(REPLACE "|" ";" flinear_resource_fields "${flinear_resource_entry}")
        list(GET flinear_resource_fields 0 flinear_resource_name)
        list(GET flinear_resource_fields 1 flinear_resource_kind)
        list(GET flinear_resource_fields 2 flinear_resource_file)
        cmake_language(CALL ${function} ${flinear_resource_name} ${flinear_resource_kind}
            "${FLINEAR_RESOURCE_DIR}/${flinear_resource_file}")
    endforeach()
endmacro()

# The Qt resource file: the form under its name, a picture as NAME.png and
# at twice its size as NAME@2x.png, the icon as MAINICON/<size>.png; all
# under ":/".
function(flinear_write_qrc output)
    set(flinear_qrc_lines "")
    function(flinear_qrc_entry name kind file)
        if(kind STREQUAL "form")
            string(APPEND flinear_qrc_lines "    <file alias=\"${name}\">${file}</file>\n")
        elseif(kind STREQUAL "picture")
            string(APPEND flinear_qrc_lines "    <file alias=\"${name}.png\">${file}</file>\n")
        elseif(kind STREQUAL "picture-2x")
            string(APPEND flinear_qrc_lines "    <file alias=\"${name}@2x.png\">${file}</file>\n")
        elseif(kind STREQUAL "icon")
            get_filename_component(stem "${file}" NAME_WE)
            get_filename_component(folder "${file}" DIRECTORY)
            foreach(size IN LISTS FLINEAR_RESOURCE_ICON_SIZES)
                string(APPEND flinear_qrc_lines
                    "    <file alias=\"${name}/${size}.png\">${folder}/${stem}-${size}.png</file>\n")
            endforeach()
        else()
            message(FATAL_ERROR "resource ${name}: unknown kind ${kind}")
        endif()
        set(flinear_qrc_lines "${flinear_qrc_lines}" PARENT_SCOPE)
    endfunction()
    flinear_foreach_resource(flinear_qrc_entry)
    file(CONFIGURE OUTPUT "${output}" CONTENT
        "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n${flinear_qrc_lines}  </qresource>\n</RCC>\n"
        @ONLY)
endfunction()

# The Windows resource script's part for the list: forms and pictures as
# raw data (RCDATA), the icon as an icon group. `extra` is appended as it
# is. Names after EXCLUDE are left out. Sets <output>_FILES to the files the
# script takes in.
function(flinear_write_rc output extra)
    cmake_parse_arguments(PARSE_ARGV 2 flinear_rc "" "" "EXCLUDE")
    set(flinear_rc_lines "")
    set(flinear_rc_files "")
    function(flinear_rc_entry name kind file)
        if(name IN_LIST flinear_rc_EXCLUDE OR kind STREQUAL "picture-2x")
            return()
        endif()
        list(APPEND flinear_rc_files "${file}")
        set(flinear_rc_files "${flinear_rc_files}" PARENT_SCOPE)
        if(kind STREQUAL "form" OR kind STREQUAL "picture")
            string(APPEND flinear_rc_lines "${name} RCDATA \"${file}\"\n")
        elseif(kind STREQUAL "icon")
            string(APPEND flinear_rc_lines "${name} ICON \"${file}\"\n")
        else()
            message(FATAL_ERROR "resource ${name}: unknown kind ${kind}")
        endif()
        set(flinear_rc_lines "${flinear_rc_lines}" PARENT_SCOPE)
    endfunction()
    flinear_foreach_resource(flinear_rc_entry)
    file(CONFIGURE OUTPUT "${output}" CONTENT "${flinear_rc_lines}${extra}" @ONLY)
    set(${output}_FILES "${flinear_rc_files}" PARENT_SCOPE)
endfunction()
