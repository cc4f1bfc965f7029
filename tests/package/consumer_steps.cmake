# SPDX-License-Identifier: MIT
# The steps of consumer_build.cmake: building tvhost and the sketch, and the
# checks of what a packager gets. Each stops the script with a message.

# Runs one step in WORK; on failure stops with its output.
include(${CMAKE_CURRENT_LIST_DIR}/package_metadata.cmake)

function(step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_FILE ${WORK}/${name}.log
                  ERROR_FILE ${WORK}/${name}.log TIMEOUT 280)
  if(NOT status EQUAL 0)
    file(READ ${WORK}/${name}.log log)
    message(FATAL_ERROR "${name} failed (${status}):\n${log}")
  endif()
endfunction()

# Runs a command and gives its standard output.
function(output_of out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${status}):\n${err}")
  endif()
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect_exists path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "missing: ${path}")
  endif()
endfunction()

# A copy of the source tree without build folders or git metadata.
function(copy_tree from to)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${from} ${from}/*)
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(\\.|build)")
      file(COPY ${from}/${entry} DESTINATION ${to})
    endif()
  endforeach()
endfunction()

# The library folder under prefix that holds tvhost (lib, or lib/<multiarch>),
# relative to prefix, as libdir in the caller.
macro(find_libdir prefix)
  file(GLOB_RECURSE tvhost_pc RELATIVE ${prefix} ${prefix}/*/tvhost.pc)
  if(NOT tvhost_pc)
    message(FATAL_ERROR "no tvhost.pc under ${prefix}")
  endif()
  get_filename_component(libdir ${tvhost_pc} DIRECTORY)
  get_filename_component(libdir ${libdir} DIRECTORY)
endmacro()

# Configures, builds and installs tvhost (Release, no tests) into prefix;
# sets libdir in the caller.
macro(install_tvhost build prefix)
  step(tvhost-configure ${CMAKE_COMMAND} -S ${TVHOST_SOURCE} -B ${build} ${common}
       -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release ${ARGN})
  step(tvhost-build ${CMAKE_COMMAND} --build ${build} --parallel 4)
  step(tvhost-install ${CMAKE_COMMAND} --install ${build} --prefix ${prefix})
  foreach(file tvhostConfig.cmake tvhostConfigVersion.cmake tvhostTargets.cmake)
    file(GLOB found ${prefix}/lib*/cmake/tvhost/${file} ${prefix}/lib/*/cmake/tvhost/${file})
    if(NOT found)
      message(FATAL_ERROR "not installed: lib/cmake/tvhost/${file}")
    endif()
  endforeach()
  find_libdir(${prefix})
endmacro()

function(expect_only_public_headers prefix)
  file(GLOB_RECURSE headers RELATIVE ${prefix} ${prefix}/*.h)
  list(SORT headers)
  if(NOT headers STREQUAL "include/tvhost/TVoutemul.h;include/tvhost/graphics.h")
    message(FATAL_ERROR "installed headers are [${headers}], not only the two public ones")
  endif()
endfunction()

# No display: the library says so and the sketch's first drawing call ends
# it with status 1. Seeing that message shows the sketch linked and ran.
function(run_sketch binary)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_RUNTIME_DIR
            --unset=SDL_VIDEODRIVER ${ARGN} ${binary}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status EQUAL 1 OR NOT err MATCHES "(no current window|no display could be reached)")
    message(FATAL_ERROR "${binary} ended with '${status}', stderr:\n${err}")
  endif()
endfunction()

# The sketch project, find_package(tvhost) in prefix, built by cxx.
function(cmake_sketch name cxx prefix)
  set(build ${WORK}/sketch-${name})
  step(sketch-${name}-configure ${CMAKE_COMMAND} -S ${SKETCH_SOURCE} -B ${build} ${common}
       -DCMAKE_CXX_COMPILER=${cxx} -DCMAKE_PREFIX_PATH=${prefix})
  step(sketch-${name}-build ${CMAKE_COMMAND} --build ${build} --parallel 4)
  run_sketch(${build}/mysketch "LD_LIBRARY_PATH=${prefix}/${libdir}")
endfunction()

# The example sketches as installed beside the headers, built as they lie
# against the tvhost in prefix.
function(examples_sketch name cxx prefix)
  set(source ${prefix}/share/doc/libtvhost-dev/examples)
  expect_exists(${source}/CMakeLists.txt)
  set(build ${WORK}/examples-${name})
  step(examples-${name}-configure ${CMAKE_COMMAND} -S ${source} -B ${build} ${common}
       -DCMAKE_CXX_COMPILER=${cxx} -DCMAKE_PREFIX_PATH=${prefix})
  step(examples-${name}-build ${CMAKE_COMMAND} --build ${build} --parallel 4)
  foreach(example bouncing still dots)
    run_sketch(${build}/${example} "LD_LIBRARY_PATH=${prefix}/${libdir}")
  endforeach()
endfunction()

# The sketch's one file, compiled and linked by cxx with the flags of
# pkg-config --cflags --libs tvhost, tvhost.pc found in prefix's libdir.
function(pkgconfig_sketch name cxx prefix)
  set(pc_path ${prefix}/${libdir}/pkgconfig)
  output_of(flags ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_path} pkg-config --cflags --libs tvhost)
  # A shell's words: pkg-config escapes a space in a path with a backslash.
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags INCLUDE REGEX ".")
  set(include "")
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-I(.*tvhost)$")
      get_filename_component(include "${CMAKE_MATCH_1}" REALPATH)
    endif()
  endforeach()
  get_filename_component(expected "${prefix}/include/tvhost" REALPATH)
  if(NOT include STREQUAL expected)
    message(FATAL_ERROR "pkg-config's flags do not point into ${prefix}: ${flags}")
  endif()
  set(binary ${WORK}/sketch-${name})
  step(sketch-${name}-build ${cxx} -std=c++17 ${SKETCH_SOURCE}/sketch.cpp ${flags} -o ${binary})
  run_sketch(${binary} "LD_LIBRARY_PATH=${prefix}/${libdir}")
endfunction()

# The static libraries installed under prefix, into out; none is an error.
function(static_libraries out prefix)
  file(GLOB_RECURSE archives ${prefix}/lib*.a)
  if(NOT archives)
    message(FATAL_ERROR "no static libraries under ${prefix}")
  endif()
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

# What dh_strip does to a static library (debhelper 13): debug symbols,
# comments, notes and GCC's LTO sections and markers go. An archive of
# bytecode alone is left empty.
function(strip_like_debian prefix)
  static_libraries(archives ${prefix})
  foreach(archive IN LISTS archives)
    output_of(sections objdump -h ${archive})
    if(NOT sections MATCHES "\\.gnu\\.lto_" OR NOT sections MATCHES " \\.text")
      message(FATAL_ERROR "${archive} is not of fat LTO objects (bytecode and machine code):\n${sections}")
    endif()
    get_filename_component(name ${archive} NAME)
    step(strip-${name} strip --strip-debug --remove-section=.comment --remove-section=.note
         --enable-deterministic-archives -R .gnu.lto_* -R .gnu.debuglto_* -N __gnu_lto_slim
         -N __gnu_lto_v1 ${archive})
  endforeach()
endfunction()

# The archives of a package: machine code only, as dh_strip would leave them.
function(expect_plain_archives prefix)
  static_libraries(archives ${prefix})
  foreach(archive IN LISTS archives)
    output_of(sections objdump -h ${archive})
    if(sections MATCHES "\\.gnu\\.(debug)?lto_|\\.comment" OR NOT sections MATCHES " \\.text")
      message(FATAL_ERROR "${archive} is not stripped to plain objects:\n${sections}")
    endif()
  endforeach()
endfunction()

# The game was link-time optimised: TVout's calls are inlined into the
# sketch across translation units, so no TVout function is left in it.
function(expect_link_time_optimised binary)
  output_of(symbols nm -C ${binary})
  if(symbols MATCHES "TVout::bitmap")
    message(FATAL_ERROR "${binary} was not link-time optimised: it still calls TVout::bitmap")
  endif()
endfunction()

# Versioned sonames, the usual links, no core library, and nothing exported
# but what graphics.h and TVoutemul.h declare.
function(expect_shared_libraries prefix)
  file(STRINGS ${TVHOST_SOURCE}/CMakeLists.txt project_line REGEX "project\\(tvhost VERSION")
  string(REGEX MATCH "([0-9]+)\\.([0-9]+)\\.([0-9]+)" version "${project_line}")
  set(soversion ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
  if(NOT CMAKE_MATCH_1 EQUAL 0)
    set(soversion ${CMAKE_MATCH_1})
  endif()
  file(GLOB core ${prefix}/${libdir}/libtvhost_bgi_core*)
  if(core)
    message(FATAL_ERROR "a shared build installs no core library: ${core}")
  endif()
  # The API of graphics.h and TVoutemul.h, nothing more.
  set(public "^(initwindow|putpixel|setcolor|getcolor|circle|rectangle|cleardevice|framedone|framewait|keyheld|random|analogRead)\\(|^(TVout|SerialCL)::")
  foreach(library tvhost_bgi tvhost_host)
    set(real ${prefix}/${libdir}/lib${library}.so.${version})
    expect_exists(${real})
    output_of(dynamic objdump -p ${real})
    if(NOT dynamic MATCHES "SONAME +lib${library}\\.so\\.${soversion}\n")
      message(FATAL_ERROR "lib${library}'s soname is not lib${library}.so.${soversion}:\n${dynamic}")
    endif()
    foreach(link lib${library}.so lib${library}.so.${soversion})
      if(NOT IS_SYMLINK ${prefix}/${libdir}/${link})
        message(FATAL_ERROR "no link ${link}")
      endif()
    endforeach()
    output_of(exported nm -D -C --defined-only --format=posix ${real})
    string(REPLACE "\n" ";" exported "${exported}")
    set(names "")
    foreach(line IN LISTS exported)
      string(REGEX REPLACE " [A-Za-z] [0-9a-f]+.*$" "" symbol "${line}")
      if(NOT symbol MATCHES "${public}")
        message(FATAL_ERROR "lib${library} exports ${symbol}, which is not public API")
      endif()
      list(APPEND names "${symbol}")
    endforeach()
    if(NOT names)
      message(FATAL_ERROR "lib${library} exports nothing")
    endif()
  endforeach()
endfunction()

# make package's two files, by their Debian names, unpacked into root;
# their dependencies as a packager expects.
function(unpack_debs build root)
  output_of(arch dpkg --print-architecture)
  file(STRINGS ${TVHOST_SOURCE}/CMakeLists.txt project_line REGEX "project\\(tvhost VERSION")
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${project_line}")
  file(GLOB debs RELATIVE ${build} ${build}/*.deb)
  list(SORT debs)
  if(NOT debs STREQUAL "libtvhost-dev_${version}_${arch}.deb;tvdemo_${version}_${arch}.deb")
    message(FATAL_ERROR "make package gave [${debs}]")
  endif()
  foreach(deb IN LISTS debs)
    step(unpack-${deb} dpkg-deb -x ${build}/${deb} ${root})
  endforeach()
  output_of(game_depends dpkg-deb -f ${build}/tvdemo_${version}_${arch}.deb Depends)
  output_of(dev_depends dpkg-deb -f ${build}/libtvhost-dev_${version}_${arch}.deb Depends)
  foreach(depends IN ITEMS "${game_depends}" "${dev_depends}")
    string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}")
    string(REPLACE ", " ";" names "${names}")
    set(once ${names})
    list(REMOVE_DUPLICATES once)
    if(NOT once STREQUAL names)
      message(FATAL_ERROR "a package is named twice in Depends: ${depends}")
    endif()
  endforeach()
  foreach(expected "libsdl2-2.0-0 \\(>= 2\\.0\\.22\\)" "libx11-6" "libstdc\\+\\+6" "libc6")
    if(NOT game_depends MATCHES "(^|, )${expected}")
      message(FATAL_ERROR "tvdemo does not depend on ${expected}: ${game_depends}")
    endif()
  endforeach()
  foreach(expected "libsdl2-dev \\(>= 2\\.0\\.22\\)" "libx11-dev")
    if(NOT dev_depends MATCHES "(^|, )${expected}")
      message(FATAL_ERROR "libtvhost-dev does not depend on ${expected}: ${dev_depends}")
    endif()
  endforeach()
endfunction()

# The game where Debian keeps games, its menu entry valid, its icons
# compressed PNGs at each theme size and an SVG, compressed manual pages (the game's and the sketch's calls'),
# and a copyright file in each package.
function(expect_debian_layout root)
  foreach(path usr/games/tvdemo usr/share/man/man6/tvdemo.6.gz usr/share/man/man3/tvhost.3.gz
               usr/share/doc/tvdemo/copyright
               usr/share/doc/libtvhost-dev/copyright usr/include/tvhost/graphics.h)
    expect_exists(${root}/${path})
  endforeach()
  if(EXISTS ${root}/usr/bin)
    message(FATAL_ERROR "the packages put something in /usr/bin")
  endif()
  set(desktop ${root}/usr/share/applications/tvdemo.desktop)
  step(desktop-file-validate desktop-file-validate ${desktop})
  file(STRINGS ${desktop} icon_line REGEX "^Icon=")
  string(REPLACE "Icon=" "" icon_name "${icon_line}")
  set(icon ${root}/usr/share/icons/hicolor/64x64/apps/${icon_name}.png)
  expect_exists(${icon})
  # Every size a theme looks for, and the scalable one.
  foreach(size 16 32 48 128 256)
    expect_exists(${root}/usr/share/icons/hicolor/${size}x${size}/apps/${icon_name}.png)
  endforeach()
  expect_exists(${root}/usr/share/icons/hicolor/scalable/apps/${icon_name}.svg)
  file(SIZE ${icon} icon_bytes)
  if(icon_bytes GREATER 4096)
    message(FATAL_ERROR "${icon} is ${icon_bytes} bytes: not compressed")
  endif()
  file(READ ${icon} header LIMIT 24 HEX)
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d494844520000004000000040")
    message(FATAL_ERROR "${icon} is not a 64 x 64 PNG: ${header}")
  endif()
  expect_package_metadata(${root})
  expect_only_public_headers(${root}/usr)
endfunction()
