# Install rules: program and data under the prefix, a launcher on PATH.
#
# Layout under the prefix (the launcher finds the rest from its own place, one level down):
#   bin/quarn (games/quarn in the Debian package)   launcher, prepares the player's directory
#                                                   and starts the game there
#   lib/quarn/quarn            the program
#   share/quarn/               img/, font/ (a link to the system's font), postEffect/, level/
#   share/man/man6/quarn.6     the manual page
#   share/applications/, share/metainfo/, share/icons/hicolor/   desktop integration

set(QUARN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(QUARN_INSTALL_BINDIR bin CACHE STRING "Directory of the quarn command under the prefix")
if(QUARN_INSTALL_BINDIR MATCHES "/")
    message(FATAL_ERROR "QUARN_INSTALL_BINDIR is one directory: the launcher finds the prefix "
        "as its own directory's parent")
endif()

install(TARGETS quarn RUNTIME DESTINATION lib/quarn)
# Only the run directory has a lib/: the installed program gets no library search path.
install(CODE "file(RPATH_CHANGE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/quarn/quarn\"
    OLD_RPATH \"\\\$ORIGIN/lib\" NEW_RPATH \"\")")
# The level table is the level designer's, beside the scripts that make the levels.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/quarn
    PATTERN README.md EXCLUDE)
# The staged font directory holds the link to the system's font, under the name the game loads.
install(DIRECTORY ${QUARN_RUN_DIR}/font DESTINATION share/quarn)
configure_file(${QUARN_PACKAGING_DIR}/quarn.sh.in ${CMAKE_BINARY_DIR}/packaging/quarn @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/quarn DESTINATION ${QUARN_INSTALL_BINDIR})
configure_file(${QUARN_PACKAGING_DIR}/quarn.6.in ${CMAKE_BINARY_DIR}/packaging/quarn.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quarn.6 DESTINATION share/man/man6)
install(FILES ${QUARN_PACKAGING_DIR}/quarn.desktop DESTINATION share/applications)
install(FILES ${QUARN_PACKAGING_DIR}/org.quarn.quarn.metainfo.xml DESTINATION share/metainfo)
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
