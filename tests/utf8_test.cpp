/*
 * Checks is_valid_utf8 against rows of well-formed and malformed byte strings, and checks that
 * append_utf8 produces encodings of one, two, three and four bytes.
 */
#include "utils/utf8.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, WellFormedness) {
  const struct {
    std::string_view bytes;
    bool valid;
  } rows[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},  // é € 😀 U+10FFFF
      {"\xC0\xAF", false},                                           // overlong '/'
      {"\xE0\x80\xAF", false},                                       // overlong '/'
      {"\xF0\x8F\xBF\xBF", false},                                   // overlong U+FFFF
      {"\xED\xA0\x80", false},                                       // surrogate U+D800
      {"\xF4\x90\x80\x80", false},                                   // beyond U+10FFFF
      {"\xE2\x82", false},                                           // cut short
      {"\x80", false},                                               // stray continuation
      {"\xC3\x28", false},                                           // continuation missing
  };
  // Streaming the row's bytes into the message shows which row failed.
  for (const auto& row : rows) EXPECT_EQ(is_valid_utf8(row.bytes), row.valid) << row.bytes;
}

TEST(Utf8, AppendsEveryLength) {
  std::string out;
  // One code point is taken for each encoding length, appended to the same string, so the expected
  // value is their encodings joined in order.
  for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) append_utf8(out, c);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
