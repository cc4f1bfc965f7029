# SPDX-License-Identifier: MIT
# make package (cpack -G DEB): one Debian package per install component,
#   tvdemo_<version>_<arch>.deb         the game, its menu entry, icon and manual
#   libtvhost-dev_<version>_<arch>.deb  headers, static libraries, CMake and
#                                       pkg-config files
# Configure with -DCMAKE_INSTALL_PREFIX=/usr, so that the libraries go to
# Debian's multiarch folder.
set(TVHOST_PACKAGE_MAINTAINER "tvhost authors <tvhost@example.org>" CACHE STRING
    "Maintainer field of the Debian packages: name <address>")

# Each package carries the licence as its copyright file, in Debian's
# machine-readable form, and the history of CHANGELOG.md as its changelog.
# Only CPack installs these (EXCLUDE_FROM_ALL): a plain cmake --install
# leaves them out.
foreach(component game dev)
  if(component STREQUAL "game")
    set(package tvdemo)
  else()
    set(package libtvhost-dev)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# Packages that build the same twice: every date in them (the files' times
# in the archives) is SOURCE_DATE_EPOCH, or when that is unset the last
# commit's time (outside git, the top CMakeLists.txt's).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TVHOST_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  RESULT_VARIABLE status OUTPUT_VARIABLE TVHOST_SOURCE_DATE_EPOCH ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT TVHOST_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt TVHOST_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${TVHOST_SOURCE_DATE_EPOCH}")
endif()

# DEP-5: the licence's own text as the Expat licence's paragraph, each line
# indented by one space and each blank line a lone dot.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE tvhost_copyright_line REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" tvhost_copyright_holder "${tvhost_copyright_line}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tvhost_license)
string(REGEX REPLACE "^MIT License\n\n" "" tvhost_license "${tvhost_license}")
string(REGEX REPLACE "\n+$" "" tvhost_license "${tvhost_license}")
string(REGEX REPLACE "\n\n" "\n.\n" tvhost_license "${tvhost_license}")
string(REGEX REPLACE "\n" "\n " tvhost_license "${tvhost_license}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright.new
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: tvhost\n\n"
     "Files: *\nCopyright: ${tvhost_copyright_holder}\nLicense: Expat\n\n"
     "License: Expat\n ${tvhost_license}\n")
configure_file(${PROJECT_BINARY_DIR}/copyright.new ${PROJECT_BINARY_DIR}/copyright COPYONLY)

# A native package's changelog, in Debian's format, from CHANGELOG.md.
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
tvhost_changelog(DEBIAN_OUT tvhost_debian_changelog METAINFO_OUT tvhost_unused
                 MAINTAINER "${TVHOST_PACKAGE_MAINTAINER}")
string(REGEX REPLACE "\n+$" "\n" tvhost_debian_changelog "${tvhost_debian_changelog}")
file(WRITE ${PROJECT_BINARY_DIR}/changelog.new "${tvhost_debian_changelog}")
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
# The folders CPack makes are 0755 whatever the umask, as are those that
# install() makes (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, set before
# the install rules in the top CMakeLists.txt).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TVHOST_PACKAGE_MAINTAINER}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME tvdemo)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The game's Depends are worked out when cpack runs, in package-time.cmake:
# the libraries it links, as dpkg-shlibdeps finds them, with SDL's raised to
# 2.0.22 (CPack's own shlibdeps would name libsdl2-2.0-0 twice).
set(TVHOST_GAME_BINARY ${PROJECT_BINARY_DIR}/tvdemo)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package-time.cmake.in ${PROJECT_BINARY_DIR}/package-time.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package-time.cmake)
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
