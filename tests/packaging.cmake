# The files an installation carries beside the program, and the Debian
# package. Checkers that are not installed are left out, so that configuring
# needs none of them; scripts/setup.sh installs them all.

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_entry COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/torv-farlisten.desktop)
endif()

# Software centres read the AppStream data only when it validates.
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    add_test(NAME appstream_metainfo COMMAND ${APPSTREAMCLI} validate --no-net
             ${PROJECT_SOURCE_DIR}/data/org.torv.Farlisten.metainfo.xml)
endif()

find_program(GROFF groff)
find_program(MAN man)
add_test(NAME man_page COMMAND ${CMAKE_COMMAND}
    -DMAN_PAGE=${PROJECT_SOURCE_DIR}/data/torv-farlisten.1 -DPROGRAM=$<TARGET_FILE:torv-farlisten>
    -DGROFF=${GROFF} -DMAN=${MAN} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/man-page-check
    -P ${CMAKE_CURRENT_SOURCE_DIR}/man_page.cmake)

# Installing puts the program and its files in place. The install and the
# package write the same install_manifest.txt, so they run one at a time.
add_test(NAME install_layout COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-check
    -P ${CMAKE_CURRENT_SOURCE_DIR}/install_layout.cmake)
set_tests_properties(install_layout PROPERTIES RESOURCE_LOCK install_manifest)

# CPack finds the program's libraries with file and dpkg-shlibdeps.
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(FILE_PROGRAM file)
find_program(LINTIAN lintian)
find_program(READELF readelf)
if(DPKG_DEB AND DPKG_SHLIBDEPS AND FILE_PROGRAM)
    add_test(NAME debian_package COMMAND ${CMAKE_COMMAND}
        -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DVERSION=${PROJECT_VERSION}
        -DBUILD_TYPE=${CMAKE_BUILD_TYPE} -DLINTIAN=${LINTIAN} -DREADELF=${READELF} -DQT_MAJOR=${FARLISTEN_QT_MAJOR}
        -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package-check
        -P ${CMAKE_CURRENT_SOURCE_DIR}/package_contents.cmake)
    set_tests_properties(debian_package PROPERTIES RESOURCE_LOCK install_manifest TIMEOUT 600)
endif()
