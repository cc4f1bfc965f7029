// SPDX-License-Identifier: MIT
// A zlib stream (RFC 1950) of one deflate block (RFC 1951) with the fixed
// Huffman codes and greedy LZ77 matches: an icon's long runs and repeated
// rows shrink to a few bytes, with no library and no tables to send.
#ifndef TVHOST_TOOLS_ICON_DEFLATE_H
#define TVHOST_TOOLS_ICON_DEFLATE_H

#include <cstdint>
#include <vector>

namespace icon {

std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& raw);

}  // namespace icon

#endif
