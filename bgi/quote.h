// SPDX-License-Identifier: MIT
// Environment values as they may appear in a message: a message is one line
// on a terminal, so a value must neither break it, nor steer the terminal,
// nor run to any length.
#ifndef TVHOST_BGI_QUOTE_H
#define TVHOST_BGI_QUOTE_H

#include <cstddef>
#include <string>

namespace bgi {

// The value with control characters (and bytes that are not UTF-8,
// backslashes, and the invisible characters that reorder or break a line:
// bidirectional controls, line and paragraph separators, zero-width space,
// byte-order mark) written as C escapes: \n, \t, \r, \\ and \xHH. At most about
// max_chars characters of it are kept; a longer value ends in
// "... (cut, N bytes)". A null value is "(unset)".
std::string quote_value(const char* value, size_t max_chars = 200);

}  // namespace bgi

#endif
