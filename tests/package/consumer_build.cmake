# SPDX-License-Identifier: MIT
# Builds the sketch project in SKETCH_SOURCE against tvhost (TVHOST_SOURCE)
# one WAY, in WORK, with GoogleTest unfindable:
#   installed   tvhost configured, built and installed into a prefix; the
#               sketch finds it there with find_package(tvhost), and builds
#               with pkg-config --cflags --libs tvhost; so do the installed
#               examples
#   subproject  a copy of tvhost inside the sketch project (add_subdirectory)
#   stripped    installed, then its archives stripped as Debian's dh_strip
#               does (LTO bytecode gone); the sketch built with g++ and with
#               clang, through CMake and through pkg-config
#   shared      a shared build (BUILD_SHARED_LIBS) in a prefix of its own:
#               versioned sonames, only the public API exported
#   choices     configure only: the packager's CMAKE_CXX_STANDARD wins (17
#               when unset), and an SDL2 older than 2.0.22 stops the
#               configure step
#   deb         make package's two .deb files: packed twice, byte for byte
#               the same; unpacked into a scratch root, checked (their
#               archives already stripped as Debian does, no package named
#               twice in Depends), the sketch built against them both ways
#               and the installed examples built as they lie
# and runs each sketch with no display, which must end it with the library's
# message and status 1.
#   cmake -DWAY=... -DTVHOST_SOURCE=... -DSKETCH_SOURCE=... -DWORK=...
#         [-DGENERATOR=...] [-DCXX=...] [-DCLANGXX=...] -P consumer_build.cmake
foreach(required WAY TVHOST_SOURCE SKETCH_SOURCE WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "consumer_build.cmake needs -D${required}=...")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/consumer_steps.cmake)

set(common -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
if(GENERATOR)
  list(APPEND common -G ${GENERATOR})
endif()
if(NOT CXX)
  set(CXX c++)
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(prefix ${WORK}/prefix)
if(WAY STREQUAL "installed")
  install_tvhost(${WORK}/tvhost-build ${prefix} -DCMAKE_CXX_COMPILER=${CXX})
  expect_exists(${prefix}/bin/tvdemo)
  expect_only_public_headers(${prefix})
  cmake_sketch(cmake ${CXX} ${prefix})
  pkgconfig_sketch(pkgconfig ${CXX} ${prefix})
  examples_sketch(installed ${CXX} ${prefix})
elseif(WAY STREQUAL "subproject")
  set(sketch_source ${WORK}/sketch)
  copy_tree(${SKETCH_SOURCE} ${sketch_source})
  copy_tree(${TVHOST_SOURCE} ${sketch_source}/tvhost)
  # The sketch's own tests switched on: tvhost must still build none.
  step(sketch-configure ${CMAKE_COMMAND} -S ${sketch_source} -B ${WORK}/sketch-build ${common}
       -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_TESTING=ON)
  file(STRINGS ${WORK}/sketch-build/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
  if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=")
    message(FATAL_ERROR "tvhost changed the sketch's build type: ${build_type}")
  endif()
  step(sketch-build ${CMAKE_COMMAND} --build ${WORK}/sketch-build --parallel 4)
  expect_exists(${WORK}/sketch-build/tvhost/tvdemo)
  if(EXISTS ${WORK}/sketch-build/tvdemo)
    message(FATAL_ERROR "tvdemo was built into the sketch's own binary folder")
  endif()
  run_sketch(${WORK}/sketch-build/mysketch)
elseif(WAY STREQUAL "stripped")
  if(NOT CLANGXX)
    message(FATAL_ERROR "no clang++ to build the sketch with: install clang-16 (make test does)")
  endif()
  # A packager's CMAKE_CXX_FLAGS that ask for slim LTO objects must not win.
  install_tvhost(${WORK}/tvhost-build ${prefix} -DCMAKE_CXX_COMPILER=${CXX}
                 "-DCMAKE_CXX_FLAGS=-fno-fat-lto-objects")
  expect_link_time_optimised(${WORK}/tvhost-build/tvdemo)
  strip_like_debian(${prefix})
  foreach(compiler ${CXX} ${CLANGXX})
    get_filename_component(name ${compiler} NAME)
    cmake_sketch(cmake-${name} ${compiler} ${prefix})
    pkgconfig_sketch(pkgconfig-${name} ${compiler} ${prefix})
  endforeach()
elseif(WAY STREQUAL "shared")
  install_tvhost(${WORK}/tvhost-build ${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_SHARED_LIBS=ON)
  expect_only_public_headers(${prefix})
  expect_shared_libraries(${prefix})
  cmake_sketch(cmake ${CXX} ${prefix})
  pkgconfig_sketch(pkgconfig ${CXX} ${prefix})
  # The game itself, on the shared libraries of its prefix.
  run_sketch(${prefix}/bin/tvdemo "LD_LIBRARY_PATH=${prefix}/${libdir}")
elseif(WAY STREQUAL "choices")
  foreach(standard 20 "")
    set(build ${WORK}/std${standard})
    set(arguments -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
    if(standard)
      list(APPEND arguments -DCMAKE_CXX_STANDARD=${standard})
    else()
      set(standard 17)
    endif()
    step(configure-std${standard} ${CMAKE_COMMAND} -S ${TVHOST_SOURCE} -B ${build} ${common} ${arguments})
    file(READ ${build}/compile_commands.json commands)
    string(REGEX MATCHALL "-std=[a-z+0-9]+" used "${commands}")
    list(REMOVE_DUPLICATES used)
    if(NOT used STREQUAL "-std=c++${standard}")
      message(FATAL_ERROR "asked for C++${standard}, the build uses [${used}]")
    endif()
  endforeach()
  # An SDL2 of Ubuntu 22.04's version, and no other to be found.
  set(old_sdl ${WORK}/sdl2-2.0.20)
  file(WRITE ${old_sdl}/SDL2Config.cmake "add_library(SDL2::SDL2 INTERFACE IMPORTED)\n")
  file(WRITE ${old_sdl}/SDL2ConfigVersion.cmake
       "set(PACKAGE_VERSION 2.0.20)\n"
       "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
       "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
       "else()\n"
       "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
       "endif()\n")
  # With the system's own paths switched off, the build tools are named.
  if(GENERATOR MATCHES "Ninja")
    find_program(make_program ninja)
  else()
    find_program(make_program NAMES gmake make)
  endif()
  find_program(cxx_path ${CXX})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${TVHOST_SOURCE} -B ${WORK}/old-sdl ${common} -DBUILD_TESTING=OFF
                          -DCMAKE_MAKE_PROGRAM=${make_program} -DCMAKE_CXX_COMPILER=${cxx_path}
                          -DSDL2_DIR=${old_sdl} -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
                          -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(status EQUAL 0 OR NOT err MATCHES "SDL2" OR NOT err MATCHES "2\\.0\\.22" OR NOT err MATCHES "2\\.0\\.20")
    message(FATAL_ERROR "configuring with SDL2 2.0.20 gave '${status}':\n${err}")
  endif()
elseif(WAY STREQUAL "deb")
  step(tvhost-configure ${CMAKE_COMMAND} -S ${TVHOST_SOURCE} -B ${WORK}/tvhost-build ${common}
       -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_INSTALL_PREFIX=/usr -DTVHOST_GAME_BINDIR=games)
  step(tvhost-build ${CMAKE_COMMAND} --build ${WORK}/tvhost-build --parallel 4)
  step(cpack ${CMAKE_COMMAND} -E chdir ${WORK}/tvhost-build cpack -G DEB)
  # Configured and packed again a while later: byte for byte the same.
  file(GLOB first_debs ${WORK}/tvhost-build/*.deb)
  file(COPY ${first_debs} DESTINATION ${WORK}/first)
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
  step(tvhost-reconfigure ${CMAKE_COMMAND} ${WORK}/tvhost-build)
  step(cpack-again ${CMAKE_COMMAND} -E chdir ${WORK}/tvhost-build cpack -G DEB)
  foreach(deb IN LISTS first_debs)
    get_filename_component(name ${deb} NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first/${name} ${deb} RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "two runs of cpack gave different ${name}")
    endif()
  endforeach()
  set(root ${WORK}/root)
  unpack_debs(${WORK}/tvhost-build ${root})
  expect_debian_layout(${root})
  find_libdir(${root}/usr)
  expect_plain_archives(${root}/usr)
  foreach(compiler ${CXX} ${CLANGXX})
    get_filename_component(name ${compiler} NAME)
    cmake_sketch(cmake-${name} ${compiler} ${root}/usr)
    pkgconfig_sketch(pkgconfig-${name} ${compiler} ${root}/usr)
  endforeach()
  examples_sketch(deb ${CXX} ${root}/usr)
else()
  message(FATAL_ERROR "WAY must be installed, subproject, stripped, shared, choices or deb, not '${WAY}'")
endif()
message(STATUS "the sketch built against ${WAY} tvhost and ran")
