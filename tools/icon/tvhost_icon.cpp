// SPDX-License-Identifier: MIT
// Draws a TV bitmap (width, height, rows of bits, leftmost pixel in the top
// bit) as a square icon: set bits green, clear bits blue, each TV pixel a
// square block, centred with a margin on a transparent background. Writes
// a compressed PNG, an .ico holding one PNG for each size (the PNG-in-ICO
// form Windows reads since Vista), or an SVG of the same picture.
//   tvhost_icon png OUT [--size N] BYTE...
//   tvhost_icon ico OUT [--size N]... BYTE...
//   tvhost_icon svg OUT BYTE...
// zlib compresses the PNGs and gives their checksums.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

struct Bitmap {
  int width = 0;
  int height = 0;
  Bytes rows;  // (width + 7) / 8 bytes a row
  bool bit(int x, int y) const { return rows[y * ((width + 7) / 8) + x / 8] & (0x80 >> (x % 8)); }
};

struct Image {
  int size = 0;  // square
  Bytes rgba;
};

// zlib's stream at its best compression: the icons are drawn once a build.
Bytes compressed(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    std::fprintf(stderr, "tvhost_icon: zlib could not compress the picture\n");
    std::exit(1);
  }
  out.resize(size);
  return out;
}

void put_be32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void put_le16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put_le32(Bytes& out, uint32_t v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, v >> 16);
}

void put_chunk(Bytes& png, const char type[4], const Bytes& data) {
  put_be32(png, uint32_t(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put_be32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

Bytes encode_png(const Image& image) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put_be32(header, uint32_t(image.size));
  put_be32(header, uint32_t(image.size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  put_chunk(png, "IHDR", header);
  Bytes raw;
  const size_t stride = size_t(image.size) * 4;
  for (int y = 0; y < image.size; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), image.rgba.begin() + y * stride, image.rgba.begin() + (y + 1) * stride);
  }
  put_chunk(png, "IDAT", compressed(raw));
  put_chunk(png, "IEND", {});
  return png;
}

// One entry for each image, 32 bits a pixel, each stored as its PNG.
Bytes wrap_in_ico(const std::vector<Bytes>& pngs, const std::vector<int>& sizes) {
  Bytes ico;
  put_le16(ico, 0);  // reserved
  put_le16(ico, 1);  // an icon
  put_le16(ico, uint32_t(pngs.size()));
  uint32_t offset = uint32_t(6 + 16 * pngs.size());  // the images follow the header and the entries
  for (size_t i = 0; i < pngs.size(); ++i) {
    ico.push_back(uint8_t(sizes[i] == 256 ? 0 : sizes[i]));
    ico.push_back(uint8_t(sizes[i] == 256 ? 0 : sizes[i]));
    ico.push_back(0);  // no palette
    ico.push_back(0);
    put_le16(ico, 1);   // planes
    put_le16(ico, 32);  // bits a pixel
    put_le32(ico, uint32_t(pngs[i].size()));
    put_le32(ico, offset);
    offset += uint32_t(pngs[i].size());
  }
  for (const Bytes& png : pngs) ico.insert(ico.end(), png.begin(), png.end());
  return ico;
}

// The same picture as vectors: a square of (width + 2) x (width + 2) units
// when the bitmap is wider than tall, one rectangle for each run of set
// bits on the blue bitmap; crisp edges at any size.
Bytes encode_svg(const Bitmap& bitmap) {
  const int side = std::max(bitmap.width, bitmap.height) + 2;
  // In half units, so that an odd margin still centres.
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(2 * side) + " " +
                    std::to_string(2 * side) + "\" width=\"256\" height=\"256\" shape-rendering=\"crispEdges\">\n";
  svg += "<g transform=\"translate(" + std::to_string(2 * side / 2 - bitmap.width) + " " +
         std::to_string(2 * side / 2 - bitmap.height) + ") scale(2)\" fill=\"#008000\">\n";
  svg += "<rect width=\"" + std::to_string(bitmap.width) + "\" height=\"" + std::to_string(bitmap.height) +
         "\" fill=\"#000080\"/>\n";
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width;) {
      if (!bitmap.bit(x, y)) { ++x; continue; }
      const int start = x;
      while (x < bitmap.width && bitmap.bit(x, y)) ++x;
      svg += "<rect x=\"" + std::to_string(start) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
             std::to_string(x - start) + "\" height=\"1\"/>\n";
    }
  }
  svg += "</g>\n</svg>\n";
  return Bytes(svg.begin(), svg.end());
}

// The largest whole scale that leaves at least one TV pixel of margin.
Image draw(const Bitmap& bitmap, int size) {
  Image image{size, Bytes(size_t(size) * size * 4, 0)};
  const int longest = std::max(bitmap.width, bitmap.height);
  const int scale = size / (longest + 2);
  const int left = (size - bitmap.width * scale) / 2;
  const int top = (size - bitmap.height * scale) / 2;
  for (int y = 0; y < bitmap.height * scale; ++y) {
    for (int x = 0; x < bitmap.width * scale; ++x) {
      uint8_t* pixel = &image.rgba[(size_t(top + y) * size + left + x) * 4];
      const bool set = bitmap.bit(x / scale, y / scale);
      pixel[0] = 0;
      pixel[1] = set ? 128 : 0;
      pixel[2] = set ? 0 : 128;
      pixel[3] = 255;
    }
  }
  return image;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "tvhost_icon: %s\n", message.c_str());
  std::exit(1);
}

long parse_number(const char* text, long low, long high, const char* what) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
    fail(std::string("bad ") + what + " '" + text + "' (want " + std::to_string(low) + " to " +
         std::to_string(high) + ")");
  return value;
}

Bitmap parse_bitmap(const std::vector<const char*>& args) {
  if (args.size() < 2) fail("the bitmap needs its width and height before its rows");
  Bitmap bitmap;
  bitmap.width = int(parse_number(args[0], 1, 255, "width"));
  bitmap.height = int(parse_number(args[1], 1, 255, "height"));
  const size_t expected = size_t((bitmap.width + 7) / 8) * bitmap.height;
  if (args.size() - 2 != expected)
    fail("a " + std::to_string(bitmap.width) + " x " + std::to_string(bitmap.height) + " bitmap has " +
         std::to_string(expected) + " row bytes, not " + std::to_string(args.size() - 2));
  for (size_t i = 2; i < args.size(); ++i) bitmap.rows.push_back(uint8_t(parse_number(args[i], 0, 255, "byte")));
  return bitmap;
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) fail("could not write " + path + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string format = argc >= 3 ? argv[1] : "";
  if (format != "png" && format != "ico" && format != "svg") {
    std::fprintf(stderr, "usage: tvhost_icon png|ico|svg OUT [--size N]... WIDTH HEIGHT BYTE...\n");
    return 2;
  }
  const std::string out_path = argv[2];
  std::vector<int> sizes;
  std::vector<const char*> args(argv + 3, argv + argc);
  while (!args.empty() && std::strcmp(args[0], "--size") == 0) {
    if (args.size() < 2) fail("--size needs a number");
    sizes.push_back(int(parse_number(args[1], 16, 1024, "size")));
    args.erase(args.begin(), args.begin() + 2);
  }
  if (sizes.empty()) sizes.push_back(64);
  if (format == "png" && sizes.size() > 1) fail("a PNG has one size");
  if (format == "svg" && sizes.size() > 1) fail("an SVG has no size");
  // An .ico names 1 to 256 pixels in a byte (0 for 256).
  if (format == "ico" && *std::max_element(sizes.begin(), sizes.end()) > 256) fail("bad size: an .ico holds 256 at most");
  const Bitmap bitmap = parse_bitmap(args);
  std::vector<Bytes> pngs;
  for (int size : sizes) {
    if (size / (std::max(bitmap.width, bitmap.height) + 2) < 1)
      fail("a " + std::to_string(size) + "-pixel icon is too small for this bitmap");
    if (format != "svg") pngs.push_back(encode_png(draw(bitmap, size)));
  }
  if (format == "svg") write_file(out_path, encode_svg(bitmap));
  else write_file(out_path, format == "ico" ? wrap_in_ico(pngs, sizes) : pngs.front());
  return 0;
}
