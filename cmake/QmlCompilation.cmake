# The interface's QML and JavaScript compiled when the program is built, by Qt's qmlcachegen
# (Debian package qtdeclarative5-dev-tools), so that no start of the program compiles them: the
# QML engine takes a file's compiled unit by its resource path before it would compile the file.
# Unlike Qt's own qtquick_compiler_add_resources, the sources stay in the resources too: the QML
# tests read them there, and a qrc: directory import lists them.
#
# tessary_compile_qml(<variable> <qrc file>) sets <variable> to the sources to build into the
# target that also builds <qrc file> (with AUTORCC, under the resource name the file's base
# name gives).

get_target_property(_tessary_qmake Qt5::qmake IMPORTED_LOCATION)
get_filename_component(_tessary_qt_bin ${_tessary_qmake} DIRECTORY)
find_program(TESSARY_QMLCACHEGEN qmlcachegen HINTS ${_tessary_qt_bin} NO_DEFAULT_PATH)
if(NOT TESSARY_QMLCACHEGEN)
    message(FATAL_ERROR "qmlcachegen (Debian package qtdeclarative5-dev-tools) is needed to compile the QML; run scripts/setup")
endif()
get_target_property(_tessary_rcc Qt5::rcc IMPORTED_LOCATION)

function(tessary_compile_qml result qrc)
    get_filename_component(qrc ${qrc} ABSOLUTE)
    get_filename_component(qrc_dir ${qrc} DIRECTORY)
    get_filename_component(qrc_name ${qrc} NAME_WE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})
    execute_process(COMMAND ${_tessary_rcc} --list-mapping ${qrc} WORKING_DIRECTORY ${qrc_dir}
                    OUTPUT_VARIABLE mapping RESULT_VARIABLE rcc_result)
    if(NOT rcc_result EQUAL 0)
        message(FATAL_ERROR "rcc cannot list ${qrc} (${rcc_result})")
    endif()

    set(out ${CMAKE_CURRENT_BINARY_DIR}/${qrc_name}_qml_units)
    set(units "")
    set(entries "")
    string(REGEX REPLACE "[\r\n]+" ";" mapping "${mapping}")
    foreach(line IN LISTS mapping)
        # ":/<resource path>\t<file>"
        if(NOT line MATCHES "^:/([^\t]+)\t(.+)$")
            continue()
        endif()
        set(resource_path ${CMAKE_MATCH_1})
        get_filename_component(file ${CMAKE_MATCH_2} ABSOLUTE BASE_DIR ${qrc_dir})
        if(NOT resource_path MATCHES "\\.(qml|js|mjs)$")
            continue()
        endif()
        string(MAKE_C_IDENTIFIER ${resource_path} unit_name)
        set(unit ${out}/${unit_name}.cpp)
        add_custom_command(OUTPUT ${unit}
                           COMMAND ${TESSARY_QMLCACHEGEN} --resource=${qrc} ${file} -o ${unit}
                           DEPENDS ${file} ${qrc} ${TESSARY_QMLCACHEGEN}
                           COMMENT "Compiling the QML of :/${resource_path}" VERBATIM)
        list(APPEND units ${unit})
        string(APPEND entries "    <file alias=\"${resource_path}\">${file}</file>\n")
    endforeach()

    # qmlcachegen's loader registers the units by their resource paths. It is written for a
    # resource file it replaces: it takes over that file's start-up registration and registers
    # the replacement in it. Given a list of the compiled files under a name of its own and the
    # real resource file as the replacement, it registers the units at start and the resources
    # once more, which changes nothing.
    set(list_qrc ${out}/${qrc_name}_qml_units.qrc)
    file(GENERATE OUTPUT ${list_qrc} CONTENT "<RCC>\n<qresource prefix=\"/\">\n${entries}</qresource>\n</RCC>\n")
    set(loader ${out}/${qrc_name}_qmlcache_loader.cpp)
    add_custom_command(OUTPUT ${loader}
                       COMMAND ${TESSARY_QMLCACHEGEN} --resource-file-mapping=${list_qrc}=${qrc} ${list_qrc} -o ${loader}
                       DEPENDS ${list_qrc} ${TESSARY_QMLCACHEGEN}
                       COMMENT "Registering the compiled QML of ${qrc_name}.qrc" VERBATIM)
    set(${result} ${units} ${loader} PARENT_SCOPE)
endfunction()
