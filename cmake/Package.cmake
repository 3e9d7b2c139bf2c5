# The Debian package that scripts/package builds: what `cmake --install` puts under /usr,
# with its dependencies on runtime libraries computed by dpkg-shlibdeps from the executables.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}) # all four parts, as the caption shows them
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "Pelmora developers <pelmora@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media file explorer that finds the files that exist twice")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pelmora keeps a list of target folders, scans them into one big file list and shows\n"
       "the files that seem to exist twice (same or near size, same name, same date, a name\n"
       "part). Files can be deleted to the trash, copied, moved, renamed and handed to media\n"
       "tools.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
