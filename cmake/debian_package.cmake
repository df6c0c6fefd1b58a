# The Debian package: `cpack -G DEB` in a build directory, or `cpack --preset deb`. It holds what
# `cmake --install` puts in place, under /usr, with the copyright file and changelog Debian asks for.
set(DEB_DOC_DIR ${CMAKE_BINARY_DIR}/debian-doc)
add_custom_command(OUTPUT ${DEB_DOC_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEB_DOC_DIR}
  COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${DEB_DOC_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the changelog")
add_custom_target(debian_doc ALL DEPENDS ${DEB_DOC_DIR}/changelog.gz)
install(FILES data/copyright ${DEB_DOC_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skordavane)
set(CPACK_PACKAGE_VENDOR "The Skordavane developers")
set(CPACK_PACKAGE_CONTACT "The Skordavane developers <skordavane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "eight arcade minigames in one play field")
set(CPACK_PACKAGE_DESCRIPTION
    "A small arcade game from 1999, as it played then: eight short minigames\n"
    "that all run in one play field. The player's figure bounces on a pad at\n"
    "the left edge, nudges sideways, fires shots to the right and thrusts up\n"
    "or down. Each minigame keeps its own best score. The game runs on a\n"
    "small emulated PC with its own clock, so it plays at the same speed on\n"
    "every computer, with the keyboard or a game controller.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian keeps games in /usr/games; an installation with `cmake --install` keeps bin/, which is
# on every player's PATH. The same script strips the program.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_package_files.cmake)
set(CPACK_SKORDAVANE_STRIP ${CMAKE_STRIP})
# The archive's members are 0644 whatever the builder's umask.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_package_modes.cmake)
# The same source packs to the same bytes: every time in the package is the release's.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian_package_time.cmake)
set(CPACK_SKORDAVANE_DATE_EPOCH ${SKORDAVANE_DATE_EPOCH})
include(CPack)
