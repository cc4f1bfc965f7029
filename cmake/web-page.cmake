# SPDX-License-Identifier: MIT
# The browser build's page, beside the program: index.html loads tvdemo.js,
# which loads tvdemo.wasm, all from the page's own folder. tvdemo.html is the
# same page with the program inlined (the .wasm in base64), one file that
# also opens from disk.
configure_file(${PROJECT_SOURCE_DIR}/bgi/web/index.html ${PROJECT_BINARY_DIR}/index.html COPYONLY)

add_executable(tvdemo_single ${PROJECT_SOURCE_DIR}/game/loop.cpp)
target_link_libraries(tvdemo_single PRIVATE tvhost::host tvhost::bgi)
target_link_options(tvdemo_single PRIVATE -sSINGLE_FILE)
set_target_properties(tvdemo_single PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/single
  OUTPUT_NAME tvdemo)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/tvdemo.html
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/bgi/web/index.html
          -DSCRIPT=${PROJECT_BINARY_DIR}/single/tvdemo.js -DOUT=${PROJECT_BINARY_DIR}/tvdemo.html
          -P ${CMAKE_CURRENT_LIST_DIR}/web-inline.cmake
  DEPENDS tvdemo_single ${PROJECT_SOURCE_DIR}/bgi/web/index.html ${CMAKE_CURRENT_LIST_DIR}/web-inline.cmake
  COMMENT "Inlining the program into tvdemo.html")
add_custom_target(tvdemo_page ALL DEPENDS ${PROJECT_BINARY_DIR}/tvdemo.html)

# For make test-web: a sketch of the test's own, on the same page, in a
# folder of its own.
option(TVHOST_WEB_TESTS "Build the browser test's own sketch" OFF)
if(TVHOST_WEB_TESTS)
  set(settle_dir ${PROJECT_BINARY_DIR}/web-tests/settle)
  add_executable(web_settle_sketch ${PROJECT_SOURCE_DIR}/tests/web/settle_sketch.cpp)
  target_link_libraries(web_settle_sketch PRIVATE tvhost::bgi)
  set_target_properties(web_settle_sketch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${settle_dir} OUTPUT_NAME tvdemo)
  configure_file(${PROJECT_SOURCE_DIR}/bgi/web/index.html ${settle_dir}/index.html COPYONLY)

  set(clearing_dir ${PROJECT_BINARY_DIR}/web-tests/clearing)
  add_executable(web_clearing_sketch ${PROJECT_SOURCE_DIR}/tests/web/clearing_sketch.cpp)
  target_link_libraries(web_clearing_sketch PRIVATE tvhost::bgi)
  set_target_properties(web_clearing_sketch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${clearing_dir} OUTPUT_NAME tvdemo)
  configure_file(${PROJECT_SOURCE_DIR}/bgi/web/index.html ${clearing_dir}/index.html COPYONLY)
endif()
