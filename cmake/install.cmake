# SPDX-License-Identifier: MIT
# cmake --install: the game, the libraries, the two public headers and the
# package files that let another project say find_package(tvhost) or
# pkg-config --cflags --libs tvhost. Two components, one Debian package
# each: game (tvdemo) and dev (libtvhost-dev).
include(CMakePackageConfigHelpers)

set(TVHOST_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tvhost)
set(TVHOST_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Debian's packages put games in /usr/games (make package says games).
set(TVHOST_GAME_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where tvdemo is installed, under the prefix")
install(TARGETS tvdemo RUNTIME DESTINATION ${TVHOST_GAME_BINDIR} COMPONENT game)
# Static, the core is a library of its own that both others use; shared,
# it is inside libtvhost_bgi.
set(tvhost_installed_libraries tvhost_bgi tvhost_host)
if(NOT BUILD_SHARED_LIBS)
  list(PREPEND tvhost_installed_libraries tvhost_bgi_core)
endif()
install(TARGETS ${tvhost_installed_libraries}
        EXPORT tvhostTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT game NAMELINK_COMPONENT dev
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
# cmake --install --strip (and so CPack's packages) strips the archives as
# Debian's dh_strip does, LTO bytecode included: plain objects that any
# compiler links, while the installed game keeps its link-time optimisation.
if(NOT BUILD_SHARED_LIBS AND CMAKE_STRIP AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      file(GLOB archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libtvhost_*.a\")
      foreach(archive IN LISTS archives)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment --remove-section=.note
                                --enable-deterministic-archives -R .gnu.lto_* -R .gnu.debuglto_*
                                -N __gnu_lto_slim -N __gnu_lto_v1 \${archive} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR \"could not strip \${archive}\")
        endif()
      endforeach()
    endif()" COMPONENT dev)
endif()
# In a folder of their own: "graphics.h" is too common a name for the
# include directory itself.
install(FILES ${PROJECT_SOURCE_DIR}/bgi/include/graphics.h ${PROJECT_SOURCE_DIR}/host/TVoutemul.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tvhost COMPONENT dev)

# The window links Xlib on X11 desktops only.
if(TVHOST_USES_X11)
  set(TVHOST_FIND_X11 "find_dependency(X11)")
else()
  set(TVHOST_FIND_X11 "")
endif()
install(EXPORT tvhostTargets NAMESPACE tvhost:: DESTINATION ${TVHOST_CONFIG_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tvhostConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tvhostConfig.cmake
                              INSTALL_DESTINATION ${TVHOST_CONFIG_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tvhostConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tvhostConfig.cmake ${PROJECT_BINARY_DIR}/tvhostConfigVersion.cmake
        DESTINATION ${TVHOST_CONFIG_DIR} COMPONENT dev)

# tvhost.pc finds its prefix from where it lies (${pcfiledir}), so an
# unpacked package or a moved prefix works as installed.
function(tvhost_pc_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${TVHOST_PKGCONFIG_DIR}")
  set(TVHOST_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH tvhost_pc_up "/root/${TVHOST_PKGCONFIG_DIR}" "/root")
  set(TVHOST_PC_PREFIX "\${pcfiledir}/${tvhost_pc_up}")
endif()
tvhost_pc_dir(TVHOST_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
tvhost_pc_dir(TVHOST_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
set(tvhost_pc_modules "sdl2 >= 2.0.22")
if(TVHOST_USES_X11)
  string(APPEND tvhost_pc_modules ", x11, xext")
endif()
# Static, a sketch links what the libraries link; shared, only them.
if(BUILD_SHARED_LIBS)
  set(TVHOST_PC_REQUIRES "")
  set(TVHOST_PC_REQUIRES_PRIVATE "${tvhost_pc_modules}")
  set(TVHOST_PC_LIBS "-ltvhost_host -ltvhost_bgi")
else()
  set(TVHOST_PC_REQUIRES "${tvhost_pc_modules}")
  set(TVHOST_PC_REQUIRES_PRIVATE "")
  set(TVHOST_PC_LIBS "-ltvhost_host -ltvhost_bgi -ltvhost_bgi_core -pthread")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tvhost.pc.in ${PROJECT_BINARY_DIR}/tvhost.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tvhost.pc DESTINATION ${TVHOST_PKGCONFIG_DIR} COMPONENT dev)

# For a sketch's author: the manual page tvhost(3), the sketch's calls and
# their traps, and the example sketches with their CMakeLists.txt, which
# build as they lie against this installed tvhost.
install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/bouncing.cpp
              ${PROJECT_SOURCE_DIR}/examples/still.cpp ${PROJECT_SOURCE_DIR}/examples/dots.cpp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libtvhost-dev/examples COMPONENT dev)
if(UNIX AND NOT APPLE)
  find_program(TVHOST_GZIP gzip)
  if(NOT TVHOST_GZIP)
    message(FATAL_ERROR "gzip is needed to install the manual pages")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/game/share/tvhost.3 ${PROJECT_BINARY_DIR}/tvhost.3 @ONLY)
  # -n: no name or time stamp, so the same page gives the same bytes.
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/tvhost.3.gz
                     COMMAND ${TVHOST_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/tvhost.3 > ${PROJECT_BINARY_DIR}/tvhost.3.gz
                     DEPENDS ${PROJECT_BINARY_DIR}/tvhost.3
                     COMMENT "Compressing the manual page tvhost(3)")
  add_custom_target(tvhost_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/tvhost.3.gz)
  install(FILES ${PROJECT_BINARY_DIR}/tvhost.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
endif()
