// SPDX-License-Identifier: MIT
#include "deflate.h"

#include <algorithm>
#include <cstddef>

namespace icon {
namespace {

using Bytes = std::vector<uint8_t>;

// Deflate packs bits from the least significant end of each byte.
class BitWriter {
 public:
  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
  }
  // Huffman codes go most significant bit first.
  void code(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) put((value >> i) & 1);
  }
  Bytes finish() {
    // A part-filled last byte goes out with its unused high bits zero. The writer is not reset, so
    // this is called once, after the last code.
    if (used_ != 0) out_.push_back(current_);
    return out_;
  }

 private:
  void put(uint32_t bit) {
    current_ = uint8_t(current_ | (bit << used_));
    if (++used_ == 8) out_.push_back(current_), current_ = 0, used_ = 0;
  }
  Bytes out_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of RFC 1951, 3.2.6.
void literal_or_length(BitWriter& out, int symbol) {
  // The four ranges have codes of 8, 9, 7 and 8 bits. Symbol 256, the block's end, is seven zero
  // bits; symbol 285 is 0xC0 + 5 = 0xC5 in 8 bits.
  if (symbol < 144) out.code(0x30 + symbol, 8);
  else if (symbol < 256) out.code(0x190 + symbol - 144, 9);
  else if (symbol < 280) out.code(symbol - 256, 7);
  else out.code(0xC0 + symbol - 280, 8);
}

constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& out, int length, int distance) {
  // Searching down finds the largest base not above the length, and extra bits carry the rest.
  // Length 20 gives l = 12 (base 19), so symbol 269 and the value 1 in 2 bits; distance 100 gives
  // d = 13 (base 97) and the value 3 in 5 bits. Length must be 3 to 258 and distance 1 to 32768,
  // or the tables do not fit.
  int l = 28;
  while (kLengthBase[l] > length) --l;
  literal_or_length(out, 257 + l);
  out.bits(uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  out.code(uint32_t(d), 5);
  out.bits(uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

uint32_t adler32(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
    // result. Empty input gives 1.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

}  // namespace

Bytes zlib_compress(const Bytes& raw) {
  constexpr size_t kWindow = 32768, kMinimum = 3, kLongest = 258, kBuckets = 1 << 15;
  // The last place each 3-byte prefix was seen, and the one before it there.
  std::vector<long> head(kBuckets, -1), previous(raw.size(), -1);
  // Reads three bytes, so callers first check that at + 3 is within the data. Different prefixes
  // can share a bucket; the byte comparison below sorts them out.
  const auto bucket = [&](size_t at) { return ((raw[at] << 10) ^ (raw[at + 1] << 5) ^ raw[at + 2]) & (kBuckets - 1); };
  BitWriter out;
  out.bits(1, 1);  // the last block
  out.bits(1, 2);  // fixed Huffman codes
  for (size_t at = 0; at < raw.size();) {
    size_t best = 0, best_distance = 0;
    if (at + kMinimum <= raw.size()) {
      const size_t longest = std::min(kLongest, raw.size() - at);
      int tries = 64;  // a bounded search: icons repeat close by
      // The chain runs from the newest place to older ones, so the first one beyond the window
      // ends the search.
      for (long from = head[bucket(at)]; from >= 0 && at - size_t(from) <= kWindow && tries-- > 0; from = previous[size_t(from)]) {
        size_t length = 0;
        while (length < longest && raw[size_t(from) + length] == raw[at + length]) ++length;
        // Strictly longer, so among equal lengths the nearest wins. A match may overlap the bytes
        // it produces: ten equal bytes become one literal and a match of length 9 at distance 1.
        if (length > best) best = length, best_distance = at - size_t(from);
      }
    }
    const size_t step = best >= kMinimum ? best : 1;
    if (best >= kMinimum) match(out, int(best), int(best_distance));
    else literal_or_length(out, raw[at]);
    for (size_t i = 0; i < step; ++i, ++at) {
      // Every position a match covers is entered too, so later matches can start inside it; the
      // last two bytes have no full prefix.
      if (at + kMinimum > raw.size()) continue;
      const size_t b = bucket(at);
      previous[at] = head[b];
      head[b] = long(at);
    }
  }
  literal_or_length(out, 256);  // the block's end
  // The header names deflate with a 32K window, the same as kWindow, and 0x7801 is a multiple of
  // 31 as zlib requires. The checksum at the end covers the raw bytes, high byte first.
  Bytes z = {0x78, 0x01};
  const Bytes body = out.finish();
  z.insert(z.end(), body.begin(), body.end());
  const uint32_t check = adler32(raw);
  for (int shift = 24; shift >= 0; shift -= 8) z.push_back(uint8_t(check >> shift));
  return z;
}

}  // namespace icon
