# The generated part of the interface's resources: fonts, icons, logos, background pictures and
# the ringtone, made at configure time by cmake/ui-assets/make-assets.js from npm packages
# (Montserrat from @fontsource, Tabler icons) and Debian's lame. The result is a resource
# collection that the ui library compiles in beside ui/ui.qrc.
#
# tessary_generate_ui_assets(<variable>) sets <variable> to the generated .qrc file.

find_program(TESSARY_NODE node REQUIRED)
find_program(TESSARY_NPM npm REQUIRED)
find_program(TESSARY_LAME lame)
if(NOT TESSARY_LAME)
    message(FATAL_ERROR "lame (Debian package lame) is needed to make the ringtone; run scripts/setup")
endif()

function(tessary_generate_ui_assets result)
    set(tools ${CMAKE_SOURCE_DIR}/cmake/ui-assets)
    set(work ${CMAKE_BINARY_DIR}/ui-assets-tools)
    set(out ${CMAKE_BINARY_DIR}/ui-generated)
    set(inputs
        ${tools}/package.json ${tools}/package-lock.json ${tools}/make-assets.js ${tools}/woff.js
        ${tools}/designs.txt ${CMAKE_SOURCE_DIR}/ui/assets.js ${CMAKE_SOURCE_DIR}/ui/config.js)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})

    # npm packages, pinned by the lock file, installed once per lock file.
    file(SHA256 ${tools}/package-lock.json lock_hash)
    set(npm_stamp ${work}/npm-ci.stamp)
    set(npm_done "")
    if(EXISTS ${npm_stamp})
        file(READ ${npm_stamp} npm_done)
    endif()
    if(NOT npm_done STREQUAL lock_hash OR NOT EXISTS ${work}/node_modules)
        file(MAKE_DIRECTORY ${work})
        file(COPY ${tools}/package.json ${tools}/package-lock.json DESTINATION ${work})
        message(STATUS "Installing the npm packages of the interface's assets")
        execute_process(COMMAND ${TESSARY_NPM} ci --no-audit --no-fund --loglevel=error
                        WORKING_DIRECTORY ${work} RESULT_VARIABLE npm_result)
        if(NOT npm_result EQUAL 0)
            message(FATAL_ERROR "npm ci for the interface's assets failed (${npm_result})")
        endif()
        file(WRITE ${npm_stamp} ${lock_hash})
    endif()

    # The assets, made again whenever one of their inputs changes.
    set(all_hashes "")
    foreach(input IN LISTS inputs)
        file(SHA256 ${input} input_hash)
        string(APPEND all_hashes ${input_hash})
    endforeach()
    string(SHA256 inputs_hash "${all_hashes}")
    set(make_stamp ${out}/assets.stamp)
    set(made "")
    if(EXISTS ${make_stamp})
        file(READ ${make_stamp} made)
    endif()
    if(NOT made STREQUAL inputs_hash OR NOT EXISTS ${out}/generated.qrc)
        message(STATUS "Making the interface's fonts, icons, pictures and ringtone")
        execute_process(COMMAND ${TESSARY_NODE} ${tools}/make-assets.js
                            --ui ${CMAKE_SOURCE_DIR}/ui --designs ${tools}/designs.txt
                            --modules ${work}/node_modules --out ${out} --lame ${TESSARY_LAME}
                        RESULT_VARIABLE make_result)
        if(NOT make_result EQUAL 0)
            message(FATAL_ERROR "Making the interface's assets failed (${make_result})")
        endif()
        file(WRITE ${make_stamp} ${inputs_hash})
    endif()
    set(${result} ${out}/generated.qrc PARENT_SCOPE)
endfunction()
