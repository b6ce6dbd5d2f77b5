# The Debian package, made by CPack from what `cmake --install` puts in place:
#   cmake -B build -DCMAKE_INSTALL_PREFIX=/usr && cmake --build build && cpack --config build/CPackConfig.cmake
# dpkg-shlibdeps finds the libraries the programs need.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavornix)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Kavornix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "floppy disks and their FAT12 images")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Kavornix works with 5.25-inch and 3.5-inch floppy disks and their FAT12 images.\n"
  "It reads a whole floppy into an image in memory, writes, formats and compares\n"
  "floppies, saves and loads image files, creates new images in ten formats,\n"
  "works as a file manager inside an image and runs a batch assistant over sets\n"
  "of floppies, image files and host directory trees.\n"
  "\n"
  "This package holds the Qt window, kavornix, and the command-line tool,\n"
  "kavornix-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)  # the first package of this version
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(KAVORNIX_MAINTAINER "Kavornix developers <maintainers@kavornix.example.org>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KAVORNIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# zlib is loaded when a packed image is read, so the libraries the programs
# link do not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zlib1g")
if(KAVORNIX_GUI)
  # The window's platform plugins; Qt's own translations for its dialogs.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "zlib1g, qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mtools, dosfstools")

# Files only the package has: the Debian changelog, and a check that the
# programs were built for the prefix the package installs to.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/CPackProjectConfig.cmake")
set(KAVORNIX_DEBIAN_CHANGELOG "${PROJECT_BINARY_DIR}/packaging/changelog.Debian")
string(TIMESTAMP KAVORNIX_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)  # SOURCE_DATE_EPOCH if set
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in" "${KAVORNIX_DEBIAN_CHANGELOG}" @ONLY)
add_custom_command(OUTPUT "${KAVORNIX_DEBIAN_CHANGELOG}.gz"
  COMMAND gzip -9 -n -k -f "${KAVORNIX_DEBIAN_CHANGELOG}"
  DEPENDS "${KAVORNIX_DEBIAN_CHANGELOG}")
add_custom_target(kavornix-debian-changelog ALL DEPENDS "${KAVORNIX_DEBIAN_CHANGELOG}.gz")
set(_doc "${CMAKE_INSTALL_DATADIR}/doc/kavornix")
install(FILES "${KAVORNIX_DEBIAN_CHANGELOG}.gz" DESTINATION "${_doc}" COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${_doc}")

# One package with every component, the Debian-only one included.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

include(CPack)
