# Install rules and the Debian package: program and data under the prefix, a launcher on PATH.
#
# Layout under the prefix (the launcher finds the rest from its own place, bin/..):
#   bin/quarn                  launcher, prepares the player's directory and starts the game there
#   lib/quarn/quarn, lib/quarn/lib/   the program and the directory its $ORIGIN/lib search path names
#   share/quarn/               img/, font/ (with its licence), postEffect/, level/
#   share/applications/, share/metainfo/, share/icons/hicolor/   desktop integration

set(QUARN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS quarn RUNTIME DESTINATION lib/quarn)
install(DIRECTORY DESTINATION lib/quarn/lib)
# What the game reads of data/, as the run directory stages it; the level sources stay behind.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/img ${CMAKE_SOURCE_DIR}/data/postEffect
    ${CMAKE_SOURCE_DIR}/data/level DESTINATION share/quarn)
# The staged font directory holds the font under the name the game loads, and its licence.
install(DIRECTORY ${QUARN_RUN_DIR}/font DESTINATION share/quarn)
install(PROGRAMS ${QUARN_PACKAGING_DIR}/quarn.sh DESTINATION bin RENAME quarn)
install(FILES ${QUARN_PACKAGING_DIR}/quarn.desktop DESTINATION share/applications)
install(FILES ${QUARN_PACKAGING_DIR}/org.quarn.Quarn.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${QUARN_PACKAGING_DIR}/icons/hicolor DESTINATION share/icons)

# cpack and make install take what was built and build nothing: a build started by cpack
# would restage build/run/ under the feet of the tests that copy it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-block puzzle game")
set(CPACK_PACKAGE_CONTACT "Quarn developers" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above opens the description; these lines follow it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Drag a block with the mouse: it pushes the blocks in its way as far as
they can move, and every block snaps to the grid when released. A level
is solved when every square stands on one of its target cells. Levels
come in packs, picked in a browser that remembers the solved ones.")
# dpkg-shlibdeps (dpkg-dev) reads the program's libraries and names their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
