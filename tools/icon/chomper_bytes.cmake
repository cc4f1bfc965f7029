# SPDX-License-Identifier: MIT
# tvhost_chomper_bytes(SOURCE OUT): the first TV bitmap in SOURCE, written
# there as {width, height, row bytes...}, as a list of numbers. The icon is
# drawn from the sketch's own table, so there is no copy of it to go stale;
# a change to SOURCE configures again.
function(tvhost_chomper_bytes source out)
  file(READ ${source} text)
  string(REGEX MATCH "{ *[0-9]+ *, *[0-9]+ *(, *0[xX][0-9A-Fa-f]+ *)+}" frame "${text}")
  if(NOT frame)
    message(FATAL_ERROR "no {width, height, 0x.., ...} bitmap found in ${source}")
  endif()
  string(REGEX REPLACE "[{} ]" "" frame "${frame}")
  string(REPLACE "," ";" bytes "${frame}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()
