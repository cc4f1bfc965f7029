// SPDX-License-Identifier: MIT
#include "quote.h"

#include <cstdio>
#include <cstring>

namespace bgi {
namespace {

// Characters that print as nothing yet change how the line reads: the
// bidirectional marks, embeddings, overrides and isolates reorder the text
// around them, the line and paragraph separators break it, and the
// zero-width space and byte-order mark hide where one word ends.
bool reorders_or_hides(unsigned code) {
  return code == 0x061C || code == 0x200B || code == 0x200E || code == 0x200F ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// The length of the well-formed UTF-8 sequence at s (of n bytes left) that
// encodes a printable character, or 0. C1 controls (U+0080..U+009F) are
// not printable: some terminals act on them.
size_t printable_utf8(const unsigned char* s, size_t n) {
  size_t length;
  unsigned min;
  if (s[0] >= 0xC2 && s[0] <= 0xDF) {
    length = 2, min = 0xA0;
  } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
    length = 3, min = 0x800;
  } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
    length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (n < length) return 0;
  unsigned code = s[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (s[i] & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return reorders_or_hides(code) ? 0 : length;
}

// The escape for a byte that cannot stand as itself.
std::string escape(unsigned char byte) {
  switch (byte) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      return hex;
    }
  }
}

}  // namespace

std::string quote_value(const char* value, size_t max_chars) {
  if (!value) return "(unset)";
  const auto* s = reinterpret_cast<const unsigned char*>(value);
  const size_t n = std::strlen(value);
  std::string out;
  size_t chars = 0, at = 0;
  while (at < n) {
    std::string piece;
    size_t used = 1;
    if (s[at] >= 0x20 && s[at] < 0x7F && s[at] != '\\') {
      piece.assign(1, static_cast<char>(s[at]));
    } else if (const size_t length = printable_utf8(s + at, n - at)) {
      piece.assign(value + at, length);
      used = length;
    } else {
      piece = escape(s[at]);
    }
    // An escape counts as the characters it shows; UTF-8 as one.
    const size_t shown = s[at] >= 0x80 && used > 1 ? 1 : piece.size();
    if (chars + shown > max_chars) break;
    out += piece;
    chars += shown;
    at += used;
  }
  if (at < n) out += "... (cut, " + std::to_string(n) + " bytes)";
  return out;
}

}  // namespace bgi
