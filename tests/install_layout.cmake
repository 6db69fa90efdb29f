file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/torv-farlisten share/applications/torv-farlisten.desktop
             share/icons/hicolor/scalable/apps/torv-farlisten.svg
             share/systemd/user/torv-farlisten.service)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The service starts the installed program, and systemd reads the unit
# without a complaint.
file(READ ${PREFIX}/share/systemd/user/torv-farlisten.service unit)
if(NOT unit MATCHES "\nExecStart=${PREFIX}/bin/torv-farlisten --headless --connect\n")
    message(FATAL_ERROR "the service does not start the installed program:\n${unit}")
endif()
find_program(SYSTEMD_ANALYZE systemd-analyze)
if(SYSTEMD_ANALYZE)
    file(MAKE_DIRECTORY ${PREFIX}/runtime)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${PREFIX}/runtime
                            ${SYSTEMD_ANALYZE} --user verify ${PREFIX}/share/systemd/user/torv-farlisten.service
                    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT result EQUAL 0 OR NOT said STREQUAL "")
        message(FATAL_ERROR "systemd-analyze verify: ${result}\n${said}")
    endif()
endif()
