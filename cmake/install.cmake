# What an installation holds besides the program: its desktop entry, icon,
# AppStream data, manual page, licence and changelog, and its two user
# services. Every file goes through install() or file(INSTALL), so each is
# listed in install_manifest.txt.
set(FARLISTEN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/torv-farlisten)

install(FILES data/torv-farlisten.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/torv-farlisten.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/org.torv.Farlisten.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/copyright DESTINATION ${FARLISTEN_DOCDIR})

# The manual page and the changelog are installed compressed, as man and
# Debian expect; -n keeps name and time out of the file, so that the same
# sources give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(FARLISTEN_COMPRESSED ${CMAKE_CURRENT_BINARY_DIR}/compressed)
function(farlisten_compress source name)
    add_custom_command(OUTPUT ${FARLISTEN_COMPRESSED}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${FARLISTEN_COMPRESSED}
        COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${FARLISTEN_COMPRESSED}/${name}
        DEPENDS ${source} VERBATIM)
    set(compressed ${compressed} ${FARLISTEN_COMPRESSED}/${name} PARENT_SCOPE)
endfunction()
set(compressed)
farlisten_compress(data/torv-farlisten.1 torv-farlisten.1.gz)
farlisten_compress(packaging/changelog changelog.gz)
add_custom_target(farlisten_compressed ALL DEPENDS ${compressed})
install(FILES ${FARLISTEN_COMPRESSED}/torv-farlisten.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${FARLISTEN_COMPRESSED}/changelog.gz DESTINATION ${FARLISTEN_DOCDIR})

# systemd looks for user units under every data folder, so the services lie
# beside the desktop entry. They start the program by its installed path: a
# user unit does not search ~/.local/bin. The prefix is known only when
# installing (cmake --install --prefix), so the units are written then.
foreach(unit torv-farlisten.service torv-farlisten@.service)
    install(CODE "
        file(READ \"${CMAKE_CURRENT_SOURCE_DIR}/data/${unit}\" unit)
        string(REPLACE \"ExecStart=torv-farlisten\"
            \"ExecStart=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/torv-farlisten\" unit \"\${unit}\")
        file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/units/${unit}\" \"\${unit}\")
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/systemd/user\"
            TYPE FILE FILES \"${CMAKE_CURRENT_BINARY_DIR}/units/${unit}\")")
endforeach()
