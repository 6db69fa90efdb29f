file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected bin/torv-farlisten share/applications/torv-farlisten.desktop
             share/icons/hicolor/scalable/apps/torv-farlisten.svg
             share/metainfo/org.torv.Farlisten.metainfo.xml
             share/man/man1/torv-farlisten.1.gz
             share/doc/torv-farlisten/copyright share/doc/torv-farlisten/changelog.gz
             share/systemd/user/torv-farlisten.service
             share/systemd/user/torv-farlisten@.service)
foreach(file ${expected})
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Uninstalling and packaging go by the manifest, so it names every file that
# lies in the prefix, and nothing else.
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
file(STRINGS ${BUILD_DIR}/install_manifest.txt manifest)
list(TRANSFORM manifest REPLACE "^${PREFIX}/" "")
list(SORT installed)
list(SORT manifest)
if(NOT installed STREQUAL manifest)
    message(FATAL_ERROR "install_manifest.txt lists\n${manifest}\nbut installed are\n${installed}")
endif()

# Both services start the installed program, and systemd reads them without
# a complaint.
find_program(SYSTEMD_ANALYZE systemd-analyze)
foreach(unit torv-farlisten.service torv-farlisten@.service)
    file(READ ${PREFIX}/share/systemd/user/${unit} text)
    if(NOT text MATCHES "\nExecStart=${PREFIX}/bin/torv-farlisten --headless --connect[ \n]")
        message(FATAL_ERROR "${unit} does not start the installed program:\n${text}")
    endif()
    if(SYSTEMD_ANALYZE)
        file(MAKE_DIRECTORY ${PREFIX}/runtime)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${PREFIX}/runtime
                                ${SYSTEMD_ANALYZE} --user verify ${PREFIX}/share/systemd/user/${unit}
                        RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
        if(NOT result EQUAL 0 OR NOT said STREQUAL "")
            message(FATAL_ERROR "systemd-analyze verify ${unit}: ${result}\n${said}")
        endif()
    endif()
endforeach()

