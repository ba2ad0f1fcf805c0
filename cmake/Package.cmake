# `cpack -G DEB` in a build folder makes the Debian package kestrel_VERSION_ARCH.deb
# of what `cmake --install` puts under the prefix (cmake/Install.cmake), installed
# under /usr. scripts/package.sh builds what the package holds and runs cpack.
#
# Its dependencies are those of the programs' shared libraries, found by
# dpkg-shlibdeps (package dpkg-dev), and Qt's platform plugins, which no library
# links to but without which the window cannot start.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR "Kestrel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KESTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and editor for CAN network databases (DBC files)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTREL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET kestrel)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The diagram asks for "Courier New"; Liberation Mono has its metrics.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
endif()
# The long description under the summary line; CPack indents its lines as
# dpkg wants them.
set(CPACK_PACKAGE_DESCRIPTION "Kestrel opens a CAN network database in the DBC text format and shows its
bus, nodes, messages and signals in linked views: a tree, a zoomable bus
diagram, detail pages with a byte-by-bit layout grid, a property grid and a
search pane. It edits them and saves the file back, keeping what it read.

The package holds the desktop program kestrel and the command line
kestrel-dbc, which checks, dumps as JSON and converts DBC files.")

set(CPACK_SOURCE_GENERATOR "")
include(CPack)
