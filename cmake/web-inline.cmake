# SPDX-License-Identifier: MIT
# cmake -DPAGE=index.html -DSCRIPT=tvdemo.js -DOUT=tvdemo.html -P web-inline.cmake
# Puts SCRIPT in place of the page's <script src="tvdemo.js"></script>.
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
set(tag "<script src=\"tvdemo.js\"></script>")
string(FIND "${page}" "${tag}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no ${tag} to replace")
endif()
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} contains </script and cannot be inlined")
endif()
string(REPLACE "${tag}" "<script>\n${script}\n</script>" page "${page}")
file(WRITE ${OUT} "${page}")
