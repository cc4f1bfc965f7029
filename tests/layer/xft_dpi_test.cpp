// SPDX-License-Identifier: MIT
// The X11 desktop's scale from the server's resource string, as xrdb and
// the desktops that scale leave it.
#include <gtest/gtest.h>

#include <ostream>

#include "x11/xft_dpi.h"

namespace {

// A null resources pointer stands for a server without the string. The scale is the dpi value over
// 96, and 1 wherever no usable value is found.
struct ResourceCase {
  const char* what;
  const char* resources;
  double scale;
};

// Lets GoogleTest name the failing case instead of printing the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ResourceCase& c) { return out << c.what; }

class XftDpiTest : public testing::TestWithParam<ResourceCase> {};

TEST_P(XftDpiTest, ScaleFromTheResources) {
  EXPECT_DOUBLE_EQ(bgi::x11::scale_from_resources(GetParam().resources), GetParam().scale);
}

// 120 / 96 gives 1.25. The name must match from the start of a line up to its colon, and the value
// must be a number to its end, so "192px" counts as none. Common number parsers accept "inf", so
// it needs a refusal of its own, as do zero and negative values.
INSTANTIATE_TEST_SUITE_P(
    Resources, XftDpiTest,
    testing::Values(ResourceCase{"no string", nullptr, 1}, ResourceCase{"empty", "", 1},
                    ResourceCase{"96", "Xft.dpi:\t96\n", 1}, ResourceCase{"120", "Xft.dpi:\t120\n", 1.25},
                    ResourceCase{"144", "Xft.dpi:\t144\n", 1.5}, ResourceCase{"192", "Xft.dpi:\t192\n", 2},
                    ResourceCase{"among others", "Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
                    ResourceCase{"last line without its end", "Xft.antialias:\t1\nXft.dpi: 144", 1.5},
                    ResourceCase{"a fraction", "Xft.dpi:\t144.0\n", 1.5},
                    ResourceCase{"named twice: the last counts", "Xft.dpi:\t96\nXft.dpi:\t192\n", 2},
                    ResourceCase{"another resource's name", "Xft.dpiX:\t192\nmy.Xft.dpi:\t192\n", 1},
                    ResourceCase{"no number", "Xft.dpi:\tlarge\n", 1},
                    ResourceCase{"number and more", "Xft.dpi:\t192px\n", 1},
                    ResourceCase{"negative", "Xft.dpi:\t-192\n", 1}, ResourceCase{"zero", "Xft.dpi:\t0\n", 1},
                    ResourceCase{"infinite", "Xft.dpi:\tinf\n", 1}, ResourceCase{"no value", "Xft.dpi:\n", 1}));

}  // namespace
