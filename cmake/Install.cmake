# Installing, and the two Debian packages that `cpack` makes of the same install rules.
#
# Component "game" (package hoofcharge), under the prefix:
#   games/hoofcharge                              (Debian's place for games: /usr/games)
#   share/hoofcharge/assets/...                   (found from the binary's path, see FrontEnd)
#   share/applications/hoofcharge.desktop, share/icons/hicolor/256x256/apps/hoofcharge.png
#   share/man/man6/hoofcharge.6.gz, share/doc/hoofcharge/{copyright,changelog.gz}
# Component "server" (package hoofcharge-server), for the Debian layout:
#   sbin/hoofcharge-server, share/man/man8/hoofcharge-server.8.gz
#   share/hoofcharge-server/Data/PropsList.json   (the props' levels and prices)
#   lib/systemd/system/hoofcharge-server.service
#   /etc/hoofcharge/server.conf                   (<prefix>/etc unless the prefix is /usr)
#   share/doc/hoofcharge-server/{copyright,changelog.gz}
# and the maintainer scripts of packaging/server/ (its user, the config file's owner and
# mode, the service). The packages come from a release build only, stripped; the icon is
# the runner's first frame on a red tile (ImageMagick, from assets/Person/1/NormalRun1.png).
include(GNUInstallDirs)

set(HOOF_PACKAGE_MAINTAINER "Hoof Charge maintainers <maintainers@users.noreply.c-seed-7d9baf06.example>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(HOOF_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(HOOF_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)

# The manual pages, made by help2man from --help and --version; gzip -9n as Debian wants
# them (no time stamp, so the same build gives the same bytes).
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(HOOF_MAN_PAGES)
function(hoof_man_page target section name)
  set(page ${HOOF_PACKAGE_DOCS}/${target}.${section})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${HELP2MAN} --no-info --section=${section} --name=${name}
            --include=${HOOF_PACKAGING_DIR}/${target}.h2m --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${target} ${HOOF_PACKAGING_DIR}/${target}.h2m
    COMMENT "Writing the manual page ${target}(${section})"
    VERBATIM)
  set(HOOF_MAN_PAGES ${HOOF_MAN_PAGES} ${page}.gz PARENT_SCOPE)
endfunction()

set(HOOF_CHANGELOG_GZ ${HOOF_PACKAGE_DOCS}/changelog.gz)
add_custom_command(OUTPUT ${HOOF_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${HOOF_PACKAGING_DIR}/changelog ${HOOF_PACKAGE_DOCS}/changelog
  COMMAND ${GZIP} -9nf ${HOOF_PACKAGE_DOCS}/changelog
  DEPENDS ${HOOF_PACKAGING_DIR}/changelog
  VERBATIM)

set(HOOF_COMPONENTS)
if(TARGET hoofcharge)
  list(APPEND HOOF_COMPONENTS game)
  install(TARGETS hoofcharge RUNTIME DESTINATION games COMPONENT game)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hoofcharge/assets
          COMPONENT game)
  install(FILES ${HOOF_PACKAGING_DIR}/hoofcharge.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
  install(FILES ${HOOF_PACKAGING_DIR}/hoofcharge.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT game)
  if(HELP2MAN)
    hoof_man_page(hoofcharge 6 "a portrait lane-runner game")
    install(FILES ${HOOF_PACKAGE_DOCS}/hoofcharge.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
            COMPONENT game)
  endif()
  install(FILES ${HOOF_PACKAGING_DIR}/copyright ${HOOF_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hoofcharge COMPONENT game)
endif()

if(TARGET hoofcharge-server)
  list(APPEND HOOF_COMPONENTS server)
  install(TARGETS hoofcharge-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/Data/PropsList.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/hoofcharge-server/Data COMPONENT server)
  install(FILES ${HOOF_PACKAGING_DIR}/hoofcharge-server.service
          DESTINATION lib/systemd/system COMPONENT server)
  # The config file goes to /etc beside /usr (as GNUInstallDirs says), else to <prefix>/etc;
  # decided at install time, since cpack installs with the prefix /usr whatever this build's
  # CMAKE_INSTALL_PREFIX is.
  install(CODE "set(HOOF_SERVER_CONF [[${HOOF_PACKAGING_DIR}/server.conf]])" COMPONENT server)
  install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      set(etc /etc)
    else()
      set(etc "${CMAKE_INSTALL_PREFIX}/etc")
    endif()
    file(INSTALL DESTINATION "${etc}/hoofcharge" TYPE FILE FILES "${HOOF_SERVER_CONF}")]]
    COMPONENT server)
  if(HELP2MAN)
    hoof_man_page(hoofcharge-server 8 "the Hoof Charge game server")
    install(FILES ${HOOF_PACKAGE_DOCS}/hoofcharge-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
            COMPONENT server)
  endif()
  install(FILES ${HOOF_PACKAGING_DIR}/copyright ${HOOF_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hoofcharge-server COMPONENT server)
endif()

add_custom_target(hoof_package_docs ALL DEPENDS ${HOOF_MAN_PAGES} ${HOOF_CHANGELOG_GZ})
if(NOT HELP2MAN)
  message(STATUS "Manual pages skipped: help2man not found (scripts/setup installs it); "
                 "cpack refuses to package without them")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoofcharge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hoof Charge")
set(CPACK_PACKAGE_CONTACT ${HOOF_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${HOOF_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Each package's summary is the first line of its description (so no project-wide
# CPACK_PACKAGE_DESCRIPTION_SUMMARY, which CPack would put before it).
set(CPACK_DEBIAN_GAME_PACKAGE_NAME hoofcharge)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "hoofcharge-server")
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "portrait lane-runner game\nA dog in a red scarf runs up a five-lane road while pigs charge down it.\nSwipe to change lanes, charge through the pigs, collect bones and beat the\nbosses of five chapters. Plays offline as a guest or against a game server\n(package hoofcharge-server).")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME hoofcharge-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "sqlite3, postgresql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${HOOF_PACKAGING_DIR}/server/conffiles ${HOOF_PACKAGING_DIR}/server/postinst
    ${HOOF_PACKAGING_DIR}/server/prerm ${HOOF_PACKAGING_DIR}/server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "Hoof Charge game server\nThe reference server of the game Hoof Charge: accounts, progress, prop levels\nand the leaderboard, over HTTP, on SQLite or PostgreSQL. Runs as the systemd\nservice hoofcharge-server, configured in /etc/hoofcharge/server.conf.")

# What packaging/CPackChecks.cmake checks before cpack packs anything.
set(CPACK_PROJECT_CONFIG_FILE ${HOOF_PACKAGING_DIR}/CPackChecks.cmake)
set(CPACK_HOOF_BUILD_TYPE "${CMAKE_BUILD_TYPE}")
set(CPACK_HOOF_HELP2MAN "${HELP2MAN}")
set(CPACK_HOOF_CHANGELOG ${HOOF_PACKAGING_DIR}/changelog)
include(CPack)
