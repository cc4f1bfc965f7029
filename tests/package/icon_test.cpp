// SPDX-License-Identifier: MIT
// tvhost_icon against a reader of its own: every chunk's CRC, the zlib
// stream as zlib itself inflates it, the picture pixel by pixel against the
// chomper's first frame, the .ico around the same PNGs, and the SVG's
// rectangles against the same bits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "process.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first frame of game/loop.cpp's chomper, as the build read it.
const std::vector<int> sprite = {TVHOST_CHOMPER_BYTES};
// Path of the program under test, set by the build; it goes in as the first argument of each
// command.
const std::string tool = TVHOST_ICON_TOOL;

// PNG stores its numbers with the high byte first. The checked at() turns a file that ends too
// early into an exception, not a read past the end.
uint32_t be32(const Bytes& b, size_t at) {
  return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}
// The .ico format stores the low byte first, unlike the PNGs inside it.
uint32_t le16(const Bytes& b, size_t at) { return b.at(at) | uint32_t(b.at(at + 1)) << 8; }
uint32_t le32(const Bytes& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Bit by bit, unlike the tool's table.
uint32_t crc32(const uint8_t* data, size_t length) {
  // PNG's CRC starts from all ones and is inverted at the end; leaving out either step gives
  // another value for the same bytes.
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

struct Png {
  uint32_t width = 0, height = 0;
  Bytes pixels;  // RGBA, rows without their filter bytes
  // Points at the first of the pixel's four bytes: in a 64-pixel picture (8, 11) starts at (11 *
  // 64 + 8) * 4 = 2848. x must stay below width, as a larger one lands in the next row.
  const uint8_t* at(int x, int y) const { return &pixels.at((size_t(y) * width + x) * 4); }
};

// zlib's own inflate, which checks the stream's Adler-32 too.
Bytes inflate(const Bytes& z, size_t expected) {
  // One byte of room beyond what is expected: a stream one byte too long comes back with its real
  // length for decode_png to refuse, and a longer one makes uncompress fail.
  Bytes raw(expected + 1);
  // uncompress reads this as the room available and overwrites it with the number of bytes it
  // produced.
  uLongf length = uLongf(raw.size());
  if (uncompress(raw.data(), &length, z.data(), uLong(z.size())) != Z_OK)
    throw std::runtime_error("not a zlib stream that zlib inflates");
  raw.resize(length);
  return raw;
}

// Accepts just the form these tests expect, 8-bit RGBA with unfiltered rows, and throws on
// anything else, which GoogleTest reports as a failure of the test.
Png decode_png(const Bytes& file) {
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(signature.begin(), signature.end(), file.begin())) throw std::runtime_error("no PNG signature");
  Png png;
  Bytes idat;
  std::vector<std::string> order;
  for (size_t at = 8; at < file.size();) {
    const uint32_t length = be32(file, at);
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    // The CRC covers the chunk's type and data but not its length field, hence length + 4 bytes
    // starting at the type.
    if (be32(file, at + 8 + length) != crc32(&file[at + 4], length + 4))
      throw std::runtime_error("bad CRC in " + type);
    const Bytes data(file.begin() + at + 8, file.begin() + at + 8 + length);
    order.push_back(type);
    if (type == "IHDR") {
      png.width = be32(data, 0);
      png.height = be32(data, 4);
      // After width and height come bit depth 8, colour type 6 (RGBA), and 0 for compression,
      // filter method and interlacing.
      if (Bytes(data.begin() + 8, data.end()) != Bytes{8, 6, 0, 0, 0}) throw std::runtime_error("not 8-bit RGBA");
    } else if (type == "IDAT") {
      // The pixel data may be split over several IDAT chunks; only joined together do they form
      // one zlib stream.
      idat.insert(idat.end(), data.begin(), data.end());
    }
    // Length, type and CRC take four bytes each on top of the data.
    at += 12 + length;
  }
  if (order.front() != "IHDR" || order.back() != "IEND") throw std::runtime_error("chunks out of order");
  const size_t stride = png.width * 4;
  // Each row carries one filter byte before its pixels: 64 rows of 1 + 256 bytes make 16448.
  const Bytes raw = inflate(idat, png.height * (stride + 1));
  if (raw.size() != png.height * (stride + 1)) throw std::runtime_error("wrong amount of pixel data");
  for (size_t y = 0; y < png.height; ++y) {
    if (raw[y * (stride + 1)] != 0) throw std::runtime_error("a row filter other than none");
    // Skips the filter byte: at 64 pixels wide, row 1 has its own at 257 and its pixels from 258
    // up to 514.
    png.pixels.insert(png.pixels.end(), raw.begin() + y * (stride + 1) + 1, raw.begin() + (y + 1) * (stride + 1));
  }
  return png;
}

// A file that cannot be opened gives an empty result, not an error. Binary mode keeps line-end
// bytes as they are.
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The bitmap goes to the tool as decimal arguments: width, height, then the row bytes from the top
// down.
std::vector<std::string> tool_args(const std::string& format, const std::string& out, int size,
                                   const std::vector<int>& bitmap = sprite) {
  std::vector<std::string> argv = {tool, format, out, "--size", std::to_string(size)};
  for (int byte : bitmap) argv.push_back(std::to_string(byte));
  return argv;
}

// GoogleTest builds a new fixture for each test, so no test sees files left in the directory by
// another.
class IconTool : public ::testing::Test {
 protected:
  testx::TempDirectory dir{"icon"};
  // Writes to the same icon.png on each call, so a test that wants the file itself must read it
  // before the next call.
  Png make_png(const std::vector<int>& bitmap, int size) {
    const std::string out = dir.path() + "/icon.png";
    // An ASSERT cannot be used in a function that returns a value; if the tool fails, decoding
    // still goes on.
    EXPECT_EQ(testx::run_command(tool_args("png", out, size, bitmap)), 0);
    return decode_png(read_file(out));
  }
};

bool bit_at(const std::vector<int>& bitmap, int x, int y) {
  // Skips width and height, then takes whole bytes for each row: a width of 10 needs two. Pixel
  // (9, 0) is in byte 2 + 0 + 1 = 3 under the mask 0x80 >> 1.
  return bitmap.at(2 + y * ((bitmap[0] + 7) / 8) + x / 8) & (0x80 >> (x % 8));
}

// The layouts below use scale = size / (width + 2), rounded down, which leaves about a TV pixel of
// margin at each side. For 8 x 7 at 64 that is 64 / 10 = 6, a 48 x 42 picture, left (64 - 48) / 2
// = 8 and top (64 - 42) / 2 = 11. An odd remainder rounds down, as with top 5 at size 32.
struct Layout {
  int size, scale, left, top;
};

// Every pixel: each TV pixel a scale × scale block, set green, clear blue,
// the rest transparent.
void expect_picture(const Png& png, const std::vector<int>& bitmap, const Layout& layout) {
  ASSERT_EQ(png.width, uint32_t(layout.size));
  ASSERT_EQ(png.height, uint32_t(layout.size));
  int wrong = 0;
  for (int y = 0; y < layout.size; ++y) {
    for (int x = 0; x < layout.size; ++x) {
      const int tx = (x - layout.left) / layout.scale, ty = (y - layout.top) / layout.scale;
      // Division rounds towards zero, so the pixel just left of the picture also gets tx = 0: (7 -
      // 8) / 6 is 0. The comparisons with left and top keep it outside.
      const bool inside = x >= layout.left && y >= layout.top && tx < bitmap[0] && ty < bitmap[1];
      const uint8_t* p = png.at(x, y);
      // Outside the picture only alpha counts. bit_at is reached only for pixels inside, where its
      // indices are valid.
      const bool right = !inside               ? p[3] == 0
                         : bit_at(bitmap, tx, ty) ? p[0] == 0 && p[1] == 128 && p[2] == 0 && p[3] == 255
                                                  : p[0] == 0 && p[1] == 0 && p[2] == 128 && p[3] == 255;
      if (!right && wrong++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(IconTool, DrawsTheChomperCentredAtEachSize) {
  ASSERT_EQ(sprite.size(), 9u) << "the chomper is 8 x 7: one byte a row";
  for (const Layout& layout : {Layout{64, 6, 8, 11}, Layout{48, 4, 8, 10}, Layout{32, 3, 4, 5}}) {
    SCOPED_TRACE("size " + std::to_string(layout.size));
    expect_picture(make_png(sprite, layout.size), sprite, layout);
  }
}

// The chomper is symmetric left to right; this one is not, and its rows
// take two bytes each.
TEST_F(IconTool, LeftmostPixelIsTheTopBitOfEachRow) {
  // Row 0 sets pixels 0 and 9, row 1 pixels 7 and 8, so mirrored bits, swapped bytes or a wrong
  // row length each move something.
  const std::vector<int> lopsided = {10, 2, 0x80, 0x40, 0x01, 0x80};
  expect_picture(make_png(lopsided, 48), lopsided, Layout{48, 4, 4, 20});
}

// A few pixels by hand, so a fault shared by the tool and the check above
// still shows: the corner, the sprite's clear top-left, its set middle.
TEST_F(IconTool, KnownPixelsOfTheDefaultIcon) {
  // With scale 6, left 8 and top 11, (7, 11) is the last clear column before the picture and (56,
  // 32) the first one after it. (32, 32) falls on TV pixel (4, 3) and (20, 11) on (2, 0).
  const Png png = make_png(sprite, 64);
  EXPECT_EQ(png.at(0, 0)[3], 0);
  EXPECT_EQ(png.at(7, 11)[3], 0);
  EXPECT_EQ(Bytes(png.at(8, 11), png.at(8, 11) + 4), (Bytes{0, 0, 128, 255}));
  EXPECT_EQ(Bytes(png.at(32, 32), png.at(32, 32) + 4), (Bytes{0, 128, 0, 255}));
  EXPECT_EQ(Bytes(png.at(20, 11), png.at(20, 11) + 4), (Bytes{0, 128, 0, 255}));
  EXPECT_EQ(png.at(56, 32)[3], 0);
}

// The sizes a desktop's icon theme asks for: each a compressed PNG (the
// 64-pixel one was 16.5 KB stored) of the right picture.
TEST_F(IconTool, DrawsEveryThemeSizeCompressed) {
  for (const Layout& layout : {Layout{16, 1, 4, 4}, Layout{128, 12, 16, 22}, Layout{256, 25, 28, 40}}) {
    SCOPED_TRACE("size " + std::to_string(layout.size));
    expect_picture(make_png(sprite, layout.size), sprite, layout);
    const size_t bytes = read_file(dir.path() + "/icon.png").size();
    // The limit is one byte a pixel, a quarter of the raw RGBA data, so a stored picture cannot
    // pass.
    EXPECT_LT(bytes, size_t(layout.size) * layout.size) << "stored, not compressed: " << bytes << " bytes";
  }
}

TEST_F(IconTool, IcoHoldsThePngOfEachSize) {
  const std::string ico_path = dir.path() + "/icon.ico";
  const std::vector<int> sizes = {16, 48, 256};
  std::vector<std::string> argv = {tool, "ico", ico_path};
  for (int size : sizes) argv.insert(argv.end(), {"--size", std::to_string(size)});
  for (int byte : sprite) argv.push_back(std::to_string(byte));
  ASSERT_EQ(testx::run_command(argv), 0);
  const Bytes ico = read_file(ico_path);
  // Makes sure the header and all directory entries are present before they are read.
  ASSERT_GT(ico.size(), 6 + 16 * sizes.size());
  EXPECT_EQ(le16(ico, 0), 0u);
  EXPECT_EQ(le16(ico, 2), 1u) << "type: icon";
  ASSERT_EQ(le16(ico, 4), sizes.size()) << "one image for each size";
  // The images start right after the 6-byte header and the 16-byte entries, at 54 for three sizes.
  size_t next = 6 + 16 * sizes.size();
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE("size " + std::to_string(sizes[i]));
    const size_t entry = 6 + 16 * i;
    // Width and height have one byte each in the entry, so 256 is written as 0.
    EXPECT_EQ(ico[entry], sizes[i] % 256) << "0 is 256";
    EXPECT_EQ(ico[entry + 1], sizes[i] % 256);
    EXPECT_EQ(le16(ico, entry + 6), 32u) << "bits a pixel";
    const uint32_t length = le32(ico, entry + 8), offset = le32(ico, entry + 12);
    EXPECT_EQ(offset, next) << "the images follow one another";
    // Adding in size_t keeps a large offset from wrapping round in 32 bits, and the check must
    // come before the iterators below are formed.
    ASSERT_LE(size_t(offset) + length, ico.size());
    const std::string png_path = dir.path() + "/icon.png";
    ASSERT_EQ(testx::run_command(tool_args("png", png_path, sizes[i])), 0);
    // Byte for byte what the tool writes as a single PNG of that size, so the picture checks of
    // the other tests hold for these images too.
    EXPECT_EQ(Bytes(ico.begin() + offset, ico.begin() + offset + length), read_file(png_path));
    next = size_t(offset) + length;
  }
  EXPECT_EQ(next, ico.size()) << "bytes after the last image";
}

// The SVG painted on a grid of half units: blue under the whole bitmap,
// green exactly where the bits are set, centred in a square with a margin.
TEST_F(IconTool, SvgHasTheSameBits) {
  const std::string svg_path = dir.path() + "/icon.svg";
  std::vector<std::string> argv = {tool, "svg", svg_path};
  for (int byte : sprite) argv.push_back(std::to_string(byte));
  ASSERT_EQ(testx::run_command(argv), 0);
  const Bytes file = read_file(svg_path);
  const std::string svg(file.begin(), file.end());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("viewBox=\"0 0 20 20\""))) << svg;
  // Two half units for each TV pixel make the sprite 16 x 14 in a square of 20, leaving (20 - 16)
  // / 2 = 2 at the left and (20 - 14) / 2 = 3 at the top.
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("translate\\(2 3\\) scale\\(2\\)"))) << "not centred:\n" << svg;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("<rect width=\"8\" height=\"7\" fill=\"#000080\"/>"))) << svg;
  std::vector<int> green(8 * 7, 0);
  // Matches only the green runs: the blue rectangle has no x or y and is 7 high.
  const std::regex run("<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"1\"/>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), run); it != std::sregex_iterator(); ++it) {
    const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), width = std::stoi((*it)[3]);
    // Counts instead of marking, so two overlapping runs give 2 and fail below; a run past the
    // last cell makes at() throw.
    for (int i = x; i < x + width; ++i) ++green.at(size_t(y * 8 + i));
  }
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(green[size_t(y * 8 + x)], bit_at(sprite, x, y) ? 1 : 0) << "(" << x << ", " << y << ")";
}

TEST_F(IconTool, RefusesBadArgumentsWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string out = dir.path() + "/never.png";
  // An .ico entry has no way to write a side above 256, so 512 is refused there. A 16-pixel-wide
  // bitmap leaves no room for a margin at size 16, and 8 x 7 needs seven row bytes where two are
  // given.
  const std::vector<Case> cases = {
      {{"gif", out, "8", "1", "0"}, "usage"},
      {{"png", out}, "width and height"},
      {{"png", out, "8", "7", "1", "2"}, "row bytes"},
      {{"png", out, "8", "1", "256"}, "bad byte"},
      {{"png", out, "8", "1", "0x"}, "bad byte"},
      {{"png", out, "0", "1"}, "bad width"},
      {{"png", out, "--size", "16", "16", "1", "0", "0"}, "too small"},
      {{"png", out, "--size", "9999", "8", "1", "0"}, "bad size"},
      {{"ico", out, "--size", "512", "8", "1", "0"}, "bad size"},
      {{"png", out, "--size", "16", "--size", "32", "8", "1", "0"}, "one size"},
      {{"png", dir.path() + "/no/such/folder/icon.png", "8", "1", "0"}, "could not write"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // A new file for each case, so a message from an earlier one cannot satisfy the search.
    testx::TempFile err("icon-err");
    testx::SpawnOptions options;
    options.stderr_path = err.path();
    EXPECT_NE(testx::run_command(argv, options), 0) << c.message;
    EXPECT_NE(err.contents().find(c.message), std::string::npos) << "stderr: " << err.contents();
  }
  // Checked once after the loop, as the refused calls share this path, apart from the one whose
  // folder does not exist.
  EXPECT_FALSE(std::ifstream(out).good()) << "nothing is written for a refused call";
}

}  // namespace
