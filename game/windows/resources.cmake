# SPDX-License-Identifier: MIT
# tvdemo.exe's Windows resources, embedded by the resource compiler (windres
# with mingw-w64): the manifest, the version from the CMake project, and the
# icon.
enable_language(RC)

set(TVHOST_WINDOWS_DESCRIPTION "tvdemo: ten bouncing balls and the chomper")
set(TVHOST_WINDOWS_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(tvhost_windows_out ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(TVHOST_WINDOWS_MANIFEST ${tvhost_windows_out}/tvdemo.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tvdemo.manifest ${TVHOST_WINDOWS_MANIFEST} @ONLY)

# The chomper, drawn at build time from the sprite bytes of game/loop.cpp,
# at the sizes Explorer and the taskbar ask for.
set(TVHOST_WINDOWS_ICON ${tvhost_windows_out}/tvdemo.ico)
tvhost_add_icon(TARGET tvdemo_windows_icon FORMAT ico OUTPUT ${TVHOST_WINDOWS_ICON} SIZE 16 24 32 48 64 256)
add_dependencies(tvdemo tvdemo_windows_icon)

configure_file(${CMAKE_CURRENT_LIST_DIR}/tvdemo.rc.in ${tvhost_windows_out}/tvdemo.rc @ONLY)
target_sources(tvdemo PRIVATE ${tvhost_windows_out}/tvdemo.rc)
set_source_files_properties(${tvhost_windows_out}/tvdemo.rc PROPERTIES
  OBJECT_DEPENDS "${TVHOST_WINDOWS_MANIFEST};${TVHOST_WINDOWS_ICON}")

# The link map says which static parts of the runtime went in, for the
# licence notices that the zip carries.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_link_options(tvdemo PRIVATE "LINKER:-Map=${PROJECT_BINARY_DIR}/tvdemo.map")
endif()

# MSVC's linker would embed a manifest of its own beside ours.
if(MSVC)
  target_link_options(tvdemo PRIVATE /MANIFEST:NO)
endif()
