# Installing like a Linux game: `cmake --install` puts the game under the prefix as
#   bin/hoofcharge
#   share/hoofcharge/assets/...                   (found relative to bin/, see FrontEnd)
#   share/applications/hoofcharge.desktop
#   share/icons/hicolor/256x256/apps/hoofcharge.png
# and `cpack` (from the build directory) makes a Debian package of the same tree, with its
# library dependencies read from the binary (dpkg-shlibdeps) and the CJK font it draws
# its captions with. The icon is the runner's first frame on a red tile (ImageMagick,
# from assets/Person/1/NormalRun1.png).
include(GNUInstallDirs)

install(TARGETS hoofcharge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hoofcharge/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/hoofcharge.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/hoofcharge.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoofcharge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hoof Charge")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hoof Charge, a portrait lane-runner game")
set(CPACK_PACKAGE_CONTACT "Hoof Charge developers <hoofcharge@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A dog in a red scarf runs up a five-lane road while pigs charge down it.\nSwipe to change lanes, charge through the pigs, collect bones and beat the\nbosses of five chapters. Plays offline as a guest or against a game server.")
include(CPack)
