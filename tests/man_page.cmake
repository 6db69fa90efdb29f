# The manual page renders without a warning, and documents every option
# that the program's --help lists.
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/program_env.cmake)
file(REMOVE_RECURSE ${WORK})

if(GROFF)
    execute_process(COMMAND ${GROFF} -man -ww -z ${MAN_PAGE}
                    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT result EQUAL 0 OR NOT said STREQUAL "")
        message(FATAL_ERROR "groff -man -ww -z: ${result}\n${said}")
    endif()
endif()
if(MAN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_KEEP_STDERR=1
                            ${MAN} -P cat -l ${MAN_PAGE}
                    RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE said)
    if(NOT result EQUAL 0 OR NOT said STREQUAL "" OR NOT page MATCHES "\nEXIT STATUS\n")
        message(FATAL_ERROR "man -l: ${result}\n${said}${page}")
    endif()
endif()

file(READ ${MAN_PAGE} source)
string(REGEX REPLACE ".*\n\\.SH OPTIONS\n" "\n" source "${source}")
string(REGEX REPLACE "\n\\.SH .*" "" source "${source}")
run_program_offscreen(help --help)
help_options(options "${help}")
foreach(option ${options})
    string(REPLACE "-" "\\\\-" escaped "${option}")
    if(NOT source MATCHES "\n\\.TP\n\\.(B|BR|BI) ([^\n]* )?${escaped}[ \n\"]")
        message(FATAL_ERROR "the manual page does not describe ${option}")
    endif()
endforeach()
message(STATUS "manual page: ${options}")
