# SPDX-License-Identifier: MIT
# What software centres and Debian's tools read in the unpacked packages:
# the AppStream metainfo valid, naming the menu entry and listing this
# release; each changelog a Debian one with this release on top; each
# copyright file in Debian's machine-readable form.
function(expect_package_metadata root)
  file(GLOB metainfo ${root}/usr/share/metainfo/*.metainfo.xml)
  if(NOT metainfo)
    message(FATAL_ERROR "no AppStream metainfo in usr/share/metainfo")
  endif()
  step(appstreamcli-validate appstreamcli validate --no-net ${metainfo})
  file(STRINGS ${TVHOST_SOURCE}/CMakeLists.txt project_line REGEX "project\\(tvhost VERSION")
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${project_line}")
  file(READ ${metainfo} metainfo_text)
  if(NOT metainfo_text MATCHES "<launchable type=\"desktop-id\">tvdemo.desktop<" OR
     NOT metainfo_text MATCHES "<release version=\"${version}\" date=\"[0-9-]+\">")
    message(FATAL_ERROR "the metainfo names no tvdemo.desktop or no release ${version}")
  endif()
  foreach(package tvdemo libtvhost-dev)
    output_of(changelog gzip -dc ${root}/usr/share/doc/${package}/changelog.gz)
    if(NOT changelog MATCHES "^tvhost \\(${version}\\) unstable; urgency=medium\n\n  \\* ")
      message(FATAL_ERROR "${package}'s changelog does not start with release ${version}:\n${changelog}")
    endif()
    file(READ ${root}/usr/share/doc/${package}/copyright copyright)
    if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n" OR
       NOT copyright MATCHES "\nLicense: Expat\n ")
      message(FATAL_ERROR "${package}'s copyright file is not in Debian's machine-readable form")
    endif()
  endforeach()
endfunction()
