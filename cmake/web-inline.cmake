# SPDX-License-Identifier: MIT
# cmake -DPAGE=index.html -DSCRIPT=x.js -DWASM=x.wasm -DNODE=node -DOUT=x.html -P web-inline.cmake
# The page in one file: the page's <script src="x.js"> becomes the script
# itself, after the .wasm handed over as page.wasmBinary (base64), so the
# page fetches nothing. Not Module.wasmBinary: a build with assertions (any
# but Release) stops a page that reads that name.
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
get_filename_component(script_name ${SCRIPT} NAME)
string(REGEX MATCH "<script src=\"${script_name}\"[^>]*></script>" tag "${page}")
if(NOT tag)
  message(FATAL_ERROR "${PAGE} has no <script src=\"${script_name}\"> to replace")
endif()
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} contains </script and cannot be inlined")
endif()
execute_process(
  COMMAND ${NODE} -e "process.stdout.write(require('fs').readFileSync(process.argv[1]).toString('base64'))" ${WASM}
  OUTPUT_VARIABLE wasm RESULT_VARIABLE failed)
if(failed OR wasm STREQUAL "")
  message(FATAL_ERROR "Could not read ${WASM} in base64 with ${NODE}")
endif()
set(inlined "<script>\npage.wasmBinary = Uint8Array.from(atob('${wasm}'), function(c) { return c.charCodeAt(0); });\n</script>\n<script>\n${script}\n</script>")
# The one file fetches nothing: no manifest, touch icon or service worker.
string(REGEX REPLACE "<!-- served page:[^\n]*-->\n.*<!-- end of served page -->\n" "" page "${page}")
# Not string(REPLACE): the script may hold regex or ';' characters, and
# only the one tag is replaced.
string(FIND "${page}" "${tag}" at)
string(LENGTH "${tag}" tag_length)
string(SUBSTRING "${page}" 0 ${at} before)
math(EXPR after_start "${at} + ${tag_length}")
string(SUBSTRING "${page}" ${after_start} -1 after)
file(WRITE ${OUT} "${before}${inlined}${after}")
