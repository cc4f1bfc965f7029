# SPDX-License-Identifier: MIT
# The browser build's pages. For a sketch's executable built under emcmake,
#   tvhost_add_web_page(<target> [FOLDER dir] [DESCRIPTION text] [HINT text])
# puts into FOLDER (default: <target>/ in the calling folder's build tree)
# the program (<name>.js, <name>.wasm; <name> is the target's OUTPUT_NAME
# or else its name), index.html, which loads them from its own folder, with
# its web app manifest, service worker (offline play) and icons, and
# <name>.html, the same page in one file with the program inlined, which
# also opens from disk. DESCRIPTION names the picture to assistive
# technology; HINT is the line that tells which keys play.
# Defined globally, so a sketch's own project that adds tvhost with
# add_subdirectory() can call it: what it needs is found through the
# cached paths below, never through the caller's folders.
# Included from tvhost's own CMakeLists.txt: its version, not the sketch's.
set(TVHOST_WEB_VERSION ${PROJECT_VERSION} CACHE INTERNAL "The tvhost version that makes the pages")
set(TVHOST_WEB_PAGE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../bgi/web/index.html CACHE INTERNAL "The page's template")
set(TVHOST_WEB_INLINE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/web-inline.cmake CACHE INTERNAL "Makes the one-file page")
set(TVHOST_WEB_MANIFEST_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../bgi/web/manifest.webmanifest CACHE INTERNAL "The page's web app manifest")
set(TVHOST_WEB_WORKER_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../bgi/web/service-worker.js CACHE INTERNAL "The page's service worker")
find_program(TVHOST_NODE NAMES node nodejs DOC "Node.js, which comes with emscripten: writes the inlined .wasm in base64")
if(NOT TVHOST_NODE)
  message(FATAL_ERROR "The browser build needs node (Node.js, which emscripten itself runs on)")
endif()
# An optimised link runs emscripten's JavaScript optimiser, which needs the
# acorn module; Debian keeps it where only Debian's node looks by default.
# The link of every page gets it on NODE_PATH, so that neither a build type
# nor the caller's environment decides whether the page builds.
find_path(TVHOST_NODE_MODULES acorn/package.json
          PATHS /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules NO_CMAKE_FIND_ROOT_PATH
          DOC "Where emscripten's optimiser finds acorn (Node.js modules)")
if(TVHOST_NODE_MODULES)
  set(tvhost_node_path "${TVHOST_NODE_MODULES}")
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    string(APPEND tvhost_node_path ":$ENV{NODE_PATH}")
  endif()
  set(TVHOST_WEB_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${tvhost_node_path}"
      CACHE INTERNAL "Runs a page's link with emscripten's Node.js modules found")
else()
  # Emscripten's own tree (upstream's) carries its modules beside it.
  set(TVHOST_WEB_LINKER_LAUNCHER "" CACHE INTERNAL "Runs a page's link as it is")
endif()

# The chomper's first frame as an SVG data: URL: set bits green, clear bits
# blue, centred on a transparent square, as the desktop's icon draws it.
function(tvhost_web_icon_url out)
  set(bytes ${TVHOST_CHOMPER_BYTES})
  list(POP_FRONT bytes width height)
  set(side ${width})
  if(height GREATER side)
    set(side ${height})
  endif()
  math(EXPR row_bytes "(${width} + 7) / 8")
  # In half units, so that an odd margin still centres.
  math(EXPR box "2 * ${side}")
  math(EXPR left "${side} - ${width}")
  math(EXPR top "${side} - ${height}")
  set(svg "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 ${box} ${box}' shape-rendering='crispEdges'>")
  string(APPEND svg "<g transform='translate(${left} ${top}) scale(2)' fill='#008000'>")
  string(APPEND svg "<rect width='${width}' height='${height}' fill='#000080'/>")
  math(EXPR last_row "${height} - 1")
  # One rectangle for each run of set bits in a row.
  foreach(y RANGE ${last_row})
    set(run_start -1)
    foreach(x RANGE ${width})
      set(bit 0)
      if(x LESS width)
        math(EXPR index "${y} * ${row_bytes} + ${x} / 8")
        list(GET bytes ${index} byte)
        math(EXPR bit "(${byte} >> (7 - ${x} % 8)) & 1")
      endif()
      if(bit AND run_start EQUAL -1)
        set(run_start ${x})
      elseif(NOT bit AND NOT run_start EQUAL -1)
        math(EXPR run "${x} - ${run_start}")
        string(APPEND svg "<rect x='${run_start}' y='${y}' width='${run}' height='1'/>")
        set(run_start -1)
      endif()
    endforeach()
  endforeach()
  string(APPEND svg "</g></svg>")
  string(REPLACE "#" "%23" svg "${svg}")
  string(REPLACE "<" "%3C" svg "${svg}")
  string(REPLACE ">" "%3E" svg "${svg}")
  set(${out} "data:image/svg+xml,${svg}" PARENT_SCOPE)
endfunction()

function(tvhost_add_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 PAGE "" "FOLDER;DESCRIPTION;HINT" "")
  if(PAGE_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tvhost_add_web_page(${target}): unknown arguments ${PAGE_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "tvhost_add_web_page(${target}) makes a page only in a build under emcmake")
  endif()
  if(NOT PAGE_FOLDER)
    set(PAGE_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/${target})
  endif()
  if(NOT PAGE_DESCRIPTION)
    set(PAGE_DESCRIPTION "The sketch's picture")
  endif()
  if(NOT PAGE_HINT)
    set(PAGE_HINT "Keys: the arrow keys, or the keypad's 8, 2, 4, 6 with NumLock off. Click the picture if it does not answer.")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PAGE_FOLDER})
  if(TVHOST_WEB_LINKER_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_LINKER_LAUNCHER "${TVHOST_WEB_LINKER_LAUNCHER}")
  endif()

  set(TVHOST_PAGE_TITLE ${name})  # until the sketch opens its window and names it
  set(TVHOST_PAGE_SCRIPT ${name}.js)
  set(TVHOST_PAGE_WASM ${name}.wasm)
  set(TVHOST_PAGE_SINGLE ${name}.html)
  set(TVHOST_PAGE_DESCRIPTION ${PAGE_DESCRIPTION})
  set(TVHOST_PAGE_HINT ${PAGE_HINT})
  tvhost_web_icon_url(TVHOST_PAGE_ICON)
  configure_file(${TVHOST_WEB_PAGE_TEMPLATE} ${PAGE_FOLDER}/index.html @ONLY)
  # The served page as an installable app that plays offline: its manifest
  # (names in JSON's quoting), its service worker and the icons both name.
  set(TVHOST_PAGE_NAME ${name})
  foreach(text TVHOST_PAGE_TITLE TVHOST_PAGE_DESCRIPTION)
    string(REPLACE "\\" "\\\\" ${text} "${${text}}")
    string(REPLACE "\"" "\\\"" ${text} "${${text}}")
  endforeach()
  configure_file(${TVHOST_WEB_MANIFEST_TEMPLATE} ${PAGE_FOLDER}/manifest.webmanifest @ONLY)
  configure_file(${TVHOST_WEB_WORKER_TEMPLATE} ${PAGE_FOLDER}/service-worker.js @ONLY)
  foreach(size 180 192 512)
    tvhost_add_icon(TARGET ${target}_web_icon_${size} FORMAT png OUTPUT ${PAGE_FOLDER}/icon-${size}.png SIZE ${size})
  endforeach()
  tvhost_add_icon(TARGET ${target}_web_icon_svg FORMAT svg OUTPUT ${PAGE_FOLDER}/icon.svg)

  set(single ${PAGE_FOLDER}/${name}.html)
  add_custom_command(
    OUTPUT ${single}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${PAGE_FOLDER}/index.html -DSCRIPT=${PAGE_FOLDER}/${name}.js
            -DWASM=${PAGE_FOLDER}/${name}.wasm -DNODE=${TVHOST_NODE} -DOUT=${single} -P ${TVHOST_WEB_INLINE_SCRIPT}
    DEPENDS ${target} ${PAGE_FOLDER}/index.html ${TVHOST_WEB_INLINE_SCRIPT}
    COMMENT "Inlining ${name} into ${name}.html")
  add_custom_target(${target}_web_page ALL DEPENDS ${single})
endfunction()

tvhost_add_web_page(tvdemo FOLDER ${PROJECT_BINARY_DIR}
  DESCRIPTION "The game: ten white balls bounce around the green chomper"
  HINT "Keys: the arrow keys (or the keypad's 8, 2, 4, 6 with NumLock off) move the chomper: Up to the right edge, Down to the left, Left to the bottom, Right to the top. Click the picture if it does not answer.")

# For make test-web: sketches of the test's own, each on its own page.
option(TVHOST_WEB_TESTS "Build the browser test's own sketches" OFF)
if(TVHOST_WEB_TESTS)
  foreach(sketch settle clearing)
    add_executable(web_${sketch}_sketch ${PROJECT_SOURCE_DIR}/tests/web/${sketch}_sketch.cpp)
    target_link_libraries(web_${sketch}_sketch PRIVATE tvhost::bgi)
    set_target_properties(web_${sketch}_sketch PROPERTIES OUTPUT_NAME ${sketch})
    tvhost_add_web_page(web_${sketch}_sketch FOLDER ${PROJECT_BINARY_DIR}/web-tests/${sketch})
  endforeach()
endif()
