// SPDX-License-Identifier: MIT
// The scale an X11 desktop asks for: desktops that scale publish it as the
// Xft.dpi resource (96 for none, 144 at 150 %, 192 at 200 %), which the X
// server keeps in the root window's RESOURCE_MANAGER string.
#ifndef TVHOST_BGI_X11_XFT_DPI_H
#define TVHOST_BGI_X11_XFT_DPI_H

namespace bgi::x11 {

// Xft.dpi / 96 from the resource string ("name:\tvalue" lines); 1 when it
// has no such resource or the value is no positive number.
double scale_from_resources(const char* resources);

}  // namespace bgi::x11

#endif
