# SPDX-License-Identifier: MIT
# README.md's whole sketch and its CMakeLists.txt are the files that the
# tests build (examples/bouncing.cpp, tests/package/sketch/CMakeLists.txt),
# so the page never shows code that does not build.
#   cmake -DSOURCE=<tvhost source> -P readme_sketch.cmake
file(READ ${SOURCE}/README.md readme)
foreach(pair "cpp=examples/bouncing.cpp" "cmake=tests/package/sketch/CMakeLists.txt")
  string(REGEX REPLACE "=.*" "" language "${pair}")
  string(REGEX REPLACE ".*=" "" file "${pair}")
  string(FIND "${readme}" "```${language}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README.md has no ```${language} block")
  endif()
  string(LENGTH "```${language}\n" fence)
  math(EXPR start "${start} + ${fence}")
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(FIND "${rest}" "```\n" end)
  string(SUBSTRING "${rest}" 0 ${end} shown)
  file(READ ${SOURCE}/${file} built)
  if(NOT shown STREQUAL built)
    message(FATAL_ERROR "README.md's ```${language} block is not ${file}:\n${shown}")
  endif()
endforeach()
