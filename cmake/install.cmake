# SPDX-License-Identifier: MIT
# cmake --install: the game, the libraries, the two public headers and the
# package files that let another project say find_package(tvhost).
include(CMakePackageConfigHelpers)

set(TVHOST_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tvhost)

install(TARGETS tvdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tvhost_bgi_core tvhost_bgi tvhost_host
        EXPORT tvhostTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# In a folder of their own: "graphics.h" is too common a name for the
# include directory itself.
install(FILES ${PROJECT_SOURCE_DIR}/bgi/include/graphics.h ${PROJECT_SOURCE_DIR}/host/TVoutemul.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tvhost)

# The window links Xlib on X11 desktops only.
if(TVHOST_USES_X11)
  set(TVHOST_FIND_X11 "find_dependency(X11)")
else()
  set(TVHOST_FIND_X11 "")
endif()
install(EXPORT tvhostTargets NAMESPACE tvhost:: DESTINATION ${TVHOST_CONFIG_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tvhostConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tvhostConfig.cmake
                              INSTALL_DESTINATION ${TVHOST_CONFIG_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tvhostConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tvhostConfig.cmake ${PROJECT_BINARY_DIR}/tvhostConfigVersion.cmake
        DESTINATION ${TVHOST_CONFIG_DIR})
