# Read by cpack: the programs look for their data under the prefix they
# were built for, so the package must be built for the one it installs to.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "The Debian package installs to /usr: configure the build with "
                      "-DCMAKE_INSTALL_PREFIX=/usr (it is ${CPACK_PACKAGING_INSTALL_PREFIX})")
endif()
