# SPDX-License-Identifier: MIT
# make package (cpack -G DEB): one Debian package per install component,
#   tvdemo_<version>_<arch>.deb         the game, its menu entry, icon and manual
#   libtvhost-dev_<version>_<arch>.deb  headers, static libraries, CMake and
#                                       pkg-config files
# Configure with -DCMAKE_INSTALL_PREFIX=/usr, so that the libraries go to
# Debian's multiarch folder.
set(TVHOST_PACKAGE_MAINTAINER "tvhost authors <tvhost@example.org>" CACHE STRING
    "Maintainer field of the Debian packages: name <address>")

# Each package carries the licence as its copyright file and the history as
# its changelog. Only CPack installs these (EXCLUDE_FROM_ALL): a plain
# cmake --install leaves them out.
foreach(component game dev)
  if(component STREQUAL "game")
    set(package tvdemo)
  else()
    set(package libtvhost-dev)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# A native package's changelog, in Debian's format. Its date honours
# SOURCE_DATE_EPOCH, for packages that build the same twice.
string(TIMESTAMP tvhost_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/changelog.new
     "tvhost (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}: see CHANGELOG.md in the source for what it holds.\n\n"
     " -- ${TVHOST_PACKAGE_MAINTAINER}  ${tvhost_changelog_date}\n")
# Rewritten only when it changes, so a second configure rebuilds nothing.
configure_file(${PROJECT_BINARY_DIR}/changelog.new ${PROJECT_BINARY_DIR}/changelog COPYONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                   COMMAND ${TVHOST_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/changelog)
add_custom_target(tvhost_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tvhost)
set(CPACK_PACKAGE_VENDOR "the tvhost authors")
set(CPACK_PACKAGE_CONTACT "${TVHOST_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TVHOST_PACKAGE_MAINTAINER}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME tvdemo)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The libraries the game links, as dpkg-shlibdeps finds them (libsdl2-2.0-0,
# libx11-6, the C and C++ runtimes).
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
# 2.0.22 for SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, which older versions ignore.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.22)")
# The title bar on Wayland.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
set(CPACK_COMPONENT_GAME_DESCRIPTION "ten bouncing balls and a chomper moved by the arrow keys
A microcontroller sketch for a TV output, hosted on the desktop by tvhost:
ten balls bounce around a 600 x 480 window and the chomper sits at one of
nine places chosen by the arrow keys.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtvhost-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(tvhost_dev_depends "libsdl2-dev (>= 2.0.22)")
if(TVHOST_USES_X11)
  string(APPEND tvhost_dev_depends ", libx11-dev, libxext-dev")
endif()
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${tvhost_dev_depends}")
set(CPACK_COMPONENT_DEV_DESCRIPTION "TV output and board services for a sketch, on a desktop window
tvhost runs a microcontroller sketch written for a TV output class on the
desktop: its small BGI-style drawing layer draws into a window of SDL2.
This package holds the headers TVoutemul.h and graphics.h, the static
libraries, and the files for CMake's find_package(tvhost) and for
pkg-config.")

include(CPack)
