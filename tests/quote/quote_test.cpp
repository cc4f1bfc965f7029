// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "quote.h"

namespace {

TEST(QuoteValue, EscapesWhatWouldBreakOrSteerTheLine) {
  struct Case {
    std::string value, quoted;
  };
  const Case cases[] = {
      {":0", ":0"},
      {"localhost:10.1", "localhost:10.1"},
      {"", ""},
      {":5\nsecond line", ":5\\nsecond line"},
      {"a\tb\rc", "a\\tb\\rc"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"del\x7f", "del\\x7F"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},  // UTF-8 stays
      {"c1 \xc2\x9b", "c1 \\xC2\\x9B"},                  // a C1 control (CSI) in UTF-8
      {"raw \x9b and \xff", "raw \\x9B and \\xFF"},      // not UTF-8
      {"cut \xe2\x82", "cut \\xE2\\x82"},                // a sequence cut short
      {"over \xc0\xaf \xed\xa0\x80", "over \\xC0\\xAF \\xED\\xA0\\x80"},  // overlong, surrogate
      // Invisible characters that reorder, break or hide part of the line.
      {":1\xe2\x80\xae" "0:\xe2\x80\xac", ":1\\xE2\\x80\\xAE0:\\xE2\\x80\\xAC"},  // U+202E .. U+202C
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xad", "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAD"},  // U+202A, B, D
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
       "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},  // U+2066 .. U+2069
      {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9c"},  // U+2028, U+2029
      {"x\xe2\x80\x8by\xef\xbb\xbfz", "x\\xE2\\x80\\x8By\\xEF\\xBB\\xBFz"},  // U+200B, U+FEFF
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C"},  // LRM, RLM, ALM
      // Their neighbours print and stay: U+200A, U+2010, U+202F, U+2070, U+FF01.
      {"\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xb0\xef\xbc\x81",
       "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xb0\xef\xbc\x81"},
  };
  for (const Case& c : cases) EXPECT_EQ(bgi::quote_value(c.value.c_str()), c.quoted) << c.value;
}

TEST(QuoteValue, UnsetIsSaid) { EXPECT_EQ(bgi::quote_value(nullptr), "(unset)"); }

TEST(QuoteValue, LongValuesAreCutAndSaySo) {
  struct Case {
    std::string value;
    size_t max_chars;
    std::string quoted;
  };
  const Case cases[] = {
      {std::string(200, 'a'), 200, std::string(200, 'a')},
      {std::string(201, 'a'), 200, std::string(200, 'a') + "... (cut, 201 bytes)"},
      {std::string(100000, ':'), 200, std::string(200, ':') + "... (cut, 100000 bytes)"},
      {"abcdef", 3, "abc... (cut, 6 bytes)"},
      {"ab\ncd", 3, "ab... (cut, 5 bytes)"},             // an escape is never split
      {"ab\ncd", 4, "ab\\n... (cut, 5 bytes)"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9... (cut, 6 bytes)"},  // nor a character
  };
  for (const Case& c : cases) EXPECT_EQ(bgi::quote_value(c.value.c_str(), c.max_chars), c.quoted);
  // A value of control characters stays about as short: each shows as four.
  EXPECT_LE(bgi::quote_value(std::string(100000, '\x01').c_str()).size(), 230u);
}

}  // namespace
