# SPDX-License-Identifier: MIT
# CHANGELOG.md read once, for the two places that list the releases: the
# Debian packages' changelog and the AppStream metainfo's <releases>.
#   tvhost_changelog(DEBIAN_OUT var METAINFO_OUT var MAINTAINER text)
# A release is a "## X.Y.Z — YYYY-MM-DD" heading; "Unreleased" and other
# headings are left out. Each of its bullets (and each plain paragraph) is
# one entry; Markdown's backticks and bold marks are dropped.
set(TVHOST_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TVHOST_CHANGELOG})

function(tvhost_xml_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The date as Debian writes it, at noon UTC, whatever the time zone here.
function(tvhost_debian_date out day)
  execute_process(COMMAND date -u -R -d "${day} 12:00 UTC" OUTPUT_VARIABLE date RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR date STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: cannot read the date ${day}")
  endif()
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

function(tvhost_changelog)
  cmake_parse_arguments(PARSE_ARGV 0 LOG "" "DEBIAN_OUT;METAINFO_OUT;MAINTAINER" "")
  file(READ ${TVHOST_CHANGELOG} text)
  # Semicolons are text here, not list separators.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(APPEND lines "## end")
  set(debian "")
  set(releases "")
  set(version "")
  set(entry "")
  set(entries "")
  foreach(line IN LISTS lines)
    string(REPLACE "${semicolon}" ";" line "${line}")
    string(REGEX REPLACE "`|\\*\\*" "" line "${line}")
    # An entry ends at a blank line, a heading or the next bullet.
    if(line MATCHES "^(#|- |$)" OR (NOT line MATCHES "^  " AND NOT entry STREQUAL ""))
      if(NOT entry STREQUAL "" AND NOT version STREQUAL "")
        string(APPEND debian_entries "${entry}\n")
        string(REGEX REPLACE "\n    " " " flat "${entry}")
        string(REGEX REPLACE "^  \\* " "" flat "${flat}")
        tvhost_xml_text(flat "${flat}")
        string(APPEND entries "          <li>${flat}</li>\n")
      endif()
      set(entry "")
    endif()
    if(line MATCHES "^## ")
      if(NOT version STREQUAL "")
        tvhost_debian_date(date ${day})
        string(APPEND debian "tvhost (${version}) unstable; urgency=medium\n\n${debian_entries}\n"
                             " -- ${LOG_MAINTAINER}  ${date}\n\n")
        string(APPEND releases "    <release version=\"${version}\" date=\"${day}\">\n"
                               "      <description>\n        <ul>\n${entries}        </ul>\n"
                               "      </description>\n    </release>\n")
      endif()
      set(version "")
      set(debian_entries "")
      set(entries "")
      if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) — ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
        set(version ${CMAKE_MATCH_1})
        set(day ${CMAKE_MATCH_2})
      endif()
    elseif(line MATCHES "^- (.*)$")
      set(entry "  * ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +(.*)$" AND NOT entry STREQUAL "")
      string(APPEND entry "\n    ${CMAKE_MATCH_1}")
    elseif(NOT line MATCHES "^(#|$)" AND NOT version STREQUAL "")
      set(entry "  * ${line}")
    endif()
  endforeach()
  if(debian STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md has no release (a heading \"## X.Y.Z — YYYY-MM-DD\")")
  endif()
  set(${LOG_DEBIAN_OUT} "${debian}" PARENT_SCOPE)
  set(${LOG_METAINFO_OUT} "${releases}" PARENT_SCOPE)
endfunction()
