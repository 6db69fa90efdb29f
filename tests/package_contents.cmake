# Makes the Debian package as the README says, unpacks it into WORK as dpkg
# would install it, and runs the installed program from there. lintian,
# where installed, must find no error in the package.
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/program_env.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${CPACK} -G DEB -B ${WORK}/cpack --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${WORK}/cpack/torv-farlisten_${VERSION}_${arch}.deb)
if(NOT result EQUAL 0 OR NOT EXISTS ${deb})
    message(FATAL_ERROR "cpack -G DEB: ${result}, no ${deb}\n${said}")
endif()

function(field name out_var)
    execute_process(COMMAND dpkg-deb --field ${deb} ${name} OUTPUT_VARIABLE value
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out_var} "${value}" PARENT_SCOPE)
endfunction()
field(Depends depends)
field(Recommends recommends)
if(NOT depends MATCHES "libqt${QT_MAJOR}websockets${QT_MAJOR}" OR NOT depends MATCHES "libsoxr" OR NOT recommends STREQUAL "wsjtx")
    message(FATAL_ERROR "Depends: ${depends}\nRecommends: ${recommends}")
endif()

execute_process(COMMAND dpkg -x ${deb} ${WORK}/root RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg -x ${deb}: ${result}")
endif()
foreach(file bin/torv-farlisten share/applications/torv-farlisten.desktop
             share/icons/hicolor/scalable/apps/torv-farlisten.svg
             share/metainfo/org.torv.Farlisten.metainfo.xml share/man/man1/torv-farlisten.1.gz
             share/doc/torv-farlisten/copyright share/doc/torv-farlisten/changelog.gz
             share/systemd/user/torv-farlisten.service share/systemd/user/torv-farlisten@.service)
    if(NOT EXISTS ${WORK}/root/usr/${file})
        message(FATAL_ERROR "not in the package: /usr/${file}")
    endif()
endforeach()
file(READ ${WORK}/root/usr/share/systemd/user/torv-farlisten@.service unit)
if(NOT unit MATCHES "\nExecStart=/usr/bin/torv-farlisten ")
    message(FATAL_ERROR "the packaged template unit does not start /usr/bin/torv-farlisten:\n${unit}")
endif()

set(PROGRAM ${WORK}/root/usr/bin/torv-farlisten)
run_program_offscreen(version --version)
if(NOT version MATCHES "^TORV Farlisten ${VERSION}[ \n]")
    message(FATAL_ERROR "--version printed: ${version}")
endif()
run_program_offscreen(help --help)
help_options(options "${help}")
if(NOT "--headless" IN_LIST options OR NOT "--profile" IN_LIST options)
    message(FATAL_ERROR "--help printed: ${help}")
endif()

# An optimised build binds every symbol at start, with its relocation
# tables read-only after that.
if(NOT BUILD_TYPE STREQUAL "Debug" AND READELF)
    execute_process(COMMAND ${READELF} --wide --dynamic --program-headers ${PROGRAM} OUTPUT_VARIABLE elf)
    if(NOT elf MATCHES "GNU_RELRO" OR NOT elf MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW")
        message(FATAL_ERROR "${PROGRAM} is not linked with -z relro -z now:\n${elf}")
    endif()
endif()

if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} --fail-on error --no-tag-display-limit ${deb}
                    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
    message(STATUS "lintian: ${result}\n${said}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lintian found errors in ${deb}")
    endif()
endif()
