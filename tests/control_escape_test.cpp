#include "utils/control_escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeControlCharacters, SpellsOutEveryControlCharacterAndKeepsAllElse) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"a\n@ok null\nb", "a\\n@ok null\\nb"},
      {"\r\t\b\f", "\\r\\t\\b\\f"},
      {"\x1b[31mred", "\\u001b[31mred"},
      {"a\0b"s, "a\\u0000b"},
      {"\x1f\x7f", "\\u001f\\u007f"},
      // U+0085 (next line) and U+009B (the 8-bit CSI) are controls too.
      {"x\xC2\x85y\xC2\x9B", "x\\u0085y\\u009b"},
      // Not controls: characters around them, a backslash, bytes that are no UTF-8.
      {"\xC2\xA0\xC3\xA9\xE2\x80\xA8", "\xC2\xA0\xC3\xA9\xE2\x80\xA8"},
      {"C:\\Games\\n", "C:\\Games\\n"},
      {"\xFF\xC2", "\xFF\xC2"},
      {"", ""},
  };
  for (const auto& [text, printed] : cases) EXPECT_EQ(escape_control_characters(text), printed) << text;
}

}  // namespace
