# Install rules (program and data under the prefix, a launcher on PATH) and the source tarball.
#
# Layout under the prefix (the launcher finds the rest from its own place, one level down):
#   bin/quarn (games/quarn in the Debian package)   launcher, prepares the player's directory
#                                                   and starts the game there
#   lib/quarn/quarn            the program
#   share/quarn/               img/, font/ (a link to the system's font), postEffect/, level/,
#                              and renamedLevels.tsv, the launcher's table of renamed levels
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
# Only the run directory has a lib/: the installed program gets no library search path. It is
# taken out here because CMake ends a build-only search path with an empty entry, which means
# the working directory.
install(CODE "file(RPATH_CHANGE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/quarn/quarn\"
    OLD_RPATH \"\\\$ORIGIN/lib\" NEW_RPATH \"\")")
# What the game reads; the level sources stay with the source tree, and the level table is the
# level designer's.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/img ${CMAKE_SOURCE_DIR}/data/postEffect
    ${CMAKE_SOURCE_DIR}/data/level DESTINATION share/quarn PATTERN README.md EXCLUDE)
# The staged font directory holds the link to the system's font, under the name the game loads.
install(DIRECTORY ${QUARN_RUN_DIR}/font DESTINATION share/quarn)
configure_file(${QUARN_PACKAGING_DIR}/quarn.sh.in ${CMAKE_BINARY_DIR}/packaging/quarn @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/quarn DESTINATION ${QUARN_INSTALL_BINDIR})
install(FILES ${QUARN_PACKAGING_DIR}/renamedLevels.tsv DESTINATION share/quarn)
configure_file(${QUARN_PACKAGING_DIR}/quarn.6.in ${CMAKE_BINARY_DIR}/packaging/quarn.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quarn.6 DESTINATION share/man/man6)
install(FILES ${QUARN_PACKAGING_DIR}/quarn.desktop DESTINATION share/applications)
install(FILES ${QUARN_PACKAGING_DIR}/org.quarn.quarn.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${QUARN_PACKAGING_DIR}/icons/hicolor DESTINATION share/icons)

# make install takes what was built and builds nothing: a build started by an install would
# restage build/run/ under the feet of the tests that copy it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The source tarball: what git holds at HEAD, under quarn-VERSION/ (debian/ included).
find_package(Git QUIET)
if(GIT_FOUND)
    set(QUARN_TARBALL ${CMAKE_BINARY_DIR}/quarn-${PROJECT_VERSION}.tar.gz)
    add_custom_target(dist
        COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} archive
            --prefix=quarn-${PROJECT_VERSION}/ -o ${QUARN_TARBALL} HEAD
        COMMENT "Packing HEAD into ${QUARN_TARBALL}"
        VERBATIM)
endif()
