# Runs PROGRAM with the arguments given, without a display and with
# configuration, data and cache folders of its own under WORK, and puts what
# it printed on standard output into the variable named by out_var; fails
# on any other exit code than 0.
function(run_program_offscreen out_var)
    foreach(kind CONFIG DATA CACHE)
        file(MAKE_DIRECTORY ${WORK}/xdg-${kind})
        list(APPEND environment XDG_${kind}_HOME=${WORK}/xdg-${kind})
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${environment}
                            ${PROGRAM} ${ARGN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN}: exit ${result}\n${out}${err}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The long options that the program's --help lists, such as "--profile".
function(help_options out_var help)
    string(REGEX MATCHALL "\n  (-[a-z], )?--[a-z-]+" found "${help}")
    list(TRANSFORM found REPLACE "^\n  (-[a-z], )?" "")
    set(${out_var} ${found} PARENT_SCOPE)
endfunction()
