# "cpack -G DEB" in the build folder makes torv-farlisten_<version>_<arch>.deb
# of what "cmake --install" installs, under /usr. Build with
# -DCMAKE_BUILD_TYPE=Release (and -DBUILD_TESTING=OFF to skip the tests).
set(CPACK_PACKAGE_NAME torv-farlisten)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TORV Farlisten developers")
set(CPACK_PACKAGE_CONTACT "TORV Farlisten developers <farlisten@torv.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FT8 decodes from remote KiwiSDR receivers")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The decoder is WSJT-X's jt9: the program runs without it, but decodes
# nothing until one is installed or chosen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wsjtx)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://torv.org/farlisten/)

include(CPack)
