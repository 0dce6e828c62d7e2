# Build settings that change nothing in what is built, only how much work
# the build repeats.
#
# Qt's standard project setup switches AUTOMOC and AUTOUIC on for every
# target. A target that reaches no Qt library through what it links cannot
# include a Qt header, so it has nothing for moc or uic: its scan step, the
# empty moc compilation unit and the wait of its sources for everything it
# depends on are pure cost. At the end of the configuration, those targets
# lose the two properties; targets that reach Qt keep them.

# Whether the target `name` reaches a Qt library through its link libraries,
# into `result`.
function(flinear_reaches_qt name result)
    get_property(known GLOBAL PROPERTY flinear_reaches_qt_${name} SET)
    if(known)
        get_property(reaches GLOBAL PROPERTY flinear_reaches_qt_${name})
        set(${result} ${reaches} PARENT_SCOPE)
        return()
    endif()
    # Against a circle of static libraries: in doubt until answered.
    set_property(GLOBAL PROPERTY flinear_reaches_qt_${name} FALSE)
    set(reaches FALSE)
    get_target_property(imported ${name} IMPORTED)
    set(links)
    if(NOT imported)
        get_target_property(direct ${name} LINK_LIBRARIES)
        if(direct)
            list(APPEND links ${direct})
        endif()
    endif()
    get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
    if(interface)
        list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
        # Generator expressions: the names in them count.
        string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" words "${link}")
        foreach(word IN LISTS words)
            if(word MATCHES "^Qt[0-9]*::")
                set(reaches TRUE)
            elseif(TARGET ${word} AND NOT word STREQUAL name)
                get_target_property(aliased ${word} ALIASED_TARGET)
                if(aliased)
                    set(word ${aliased})
                endif()
                flinear_reaches_qt(${word} dependency_reaches)
                if(dependency_reaches)
                    set(reaches TRUE)
                endif()
            endif()
            if(reaches)
                break()
            endif()
        endforeach()
        if(reaches)
            break()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY flinear_reaches_qt_${name} ${reaches})
    set(${result} ${reaches} PARENT_SCOPE)
endfunction()

function(flinear_targets_below directory result)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        flinear_targets_below(${subdirectory} below)
        list(APPEND targets ${below})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(flinear_automoc_only_where_qt_is)
    flinear_targets_below(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "EXECUTABLE|LIBRARY$" OR type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        flinear_reaches_qt(${target} reaches)
        if(NOT reaches)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
        endif()
    endforeach()
endfunction()

if(CMAKE_AUTOMOC OR CMAKE_AUTOUIC)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL flinear_automoc_only_where_qt_is)
endif()
