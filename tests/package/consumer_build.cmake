# SPDX-License-Identifier: MIT
# Builds the sketch project in SKETCH_SOURCE against tvhost (TVHOST_SOURCE)
# one WAY, in WORK, with GoogleTest unfindable:
#   installed   tvhost configured, built and installed into a prefix; the
#               sketch finds it there with find_package(tvhost)
#   subproject  a copy of tvhost inside the sketch project (add_subdirectory)
# and runs the sketch with no display, which must end it with the library's
# message and status 1.
#   cmake -DWAY=... -DTVHOST_SOURCE=... -DSKETCH_SOURCE=... -DWORK=...
#         [-DGENERATOR=...] [-DCXX=...] -P consumer_build.cmake
foreach(required WAY TVHOST_SOURCE SKETCH_SOURCE WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "consumer_build.cmake needs -D${required}=...")
  endif()
endforeach()

set(common -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
if(GENERATOR)
  list(APPEND common -G ${GENERATOR})
endif()
if(CXX)
  list(APPEND common -DCMAKE_CXX_COMPILER=${CXX})
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs one step; on failure stops with its output.
function(step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_FILE ${WORK}/${name}.log
                  ERROR_FILE ${WORK}/${name}.log TIMEOUT 280)
  if(NOT status EQUAL 0)
    file(READ ${WORK}/${name}.log log)
    message(FATAL_ERROR "${name} failed (${status}):\n${log}")
  endif()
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

set(sketch_build ${WORK}/sketch-build)
if(WAY STREQUAL "installed")
  set(prefix ${WORK}/prefix)
  step(tvhost-configure ${CMAKE_COMMAND} -S ${TVHOST_SOURCE} -B ${WORK}/tvhost-build ${common}
       -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release)
  step(tvhost-build ${CMAKE_COMMAND} --build ${WORK}/tvhost-build --parallel 4)
  step(tvhost-install ${CMAKE_COMMAND} --install ${WORK}/tvhost-build --prefix ${prefix})

  expect_exists(${prefix}/bin/tvdemo)
  foreach(file tvhostConfig.cmake tvhostConfigVersion.cmake tvhostTargets.cmake)
    file(GLOB found ${prefix}/lib*/cmake/tvhost/${file})
    if(NOT found)
      message(FATAL_ERROR "not installed: lib/cmake/tvhost/${file}")
    endif()
  endforeach()
  file(GLOB_RECURSE headers RELATIVE ${prefix} ${prefix}/*.h)
  list(SORT headers)
  if(NOT headers STREQUAL "include/tvhost/TVoutemul.h;include/tvhost/graphics.h")
    message(FATAL_ERROR "installed headers are [${headers}], not only the two public ones")
  endif()

  step(sketch-configure ${CMAKE_COMMAND} -S ${SKETCH_SOURCE} -B ${sketch_build} ${common}
       -DCMAKE_PREFIX_PATH=${prefix})
elseif(WAY STREQUAL "subproject")
  set(sketch_source ${WORK}/sketch)
  copy_tree(${SKETCH_SOURCE} ${sketch_source})
  copy_tree(${TVHOST_SOURCE} ${sketch_source}/tvhost)
  # The sketch's own tests switched on: tvhost must still build none.
  step(sketch-configure ${CMAKE_COMMAND} -S ${sketch_source} -B ${sketch_build} ${common}
       -DBUILD_TESTING=ON)
  file(STRINGS ${sketch_build}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
  if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=")
    message(FATAL_ERROR "tvhost changed the sketch's build type: ${build_type}")
  endif()
else()
  message(FATAL_ERROR "WAY must be installed or subproject, not '${WAY}'")
endif()

step(sketch-build ${CMAKE_COMMAND} --build ${sketch_build} --parallel 4)
if(WAY STREQUAL "subproject")
  expect_exists(${sketch_build}/tvhost/tvdemo)
  if(EXISTS ${sketch_build}/tvdemo)
    message(FATAL_ERROR "tvdemo was built into the sketch's own binary folder")
  endif()
endif()

# No display: the library says so and the sketch's first drawing call ends
# it with status 1. Seeing that message shows the sketch linked and ran.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_RUNTIME_DIR
          --unset=SDL_VIDEODRIVER ${sketch_build}/mysketch
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 1 OR NOT err MATCHES "no current window")
  message(FATAL_ERROR "the sketch ended with '${status}', stderr:\n${err}")
endif()
message(STATUS "the sketch built against ${WAY} tvhost and ran")
