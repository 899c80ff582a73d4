#include "utils/control_escape.hpp"

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_unicode_escape(std::string& out, unsigned char code) {
  out += "\\u00";
  out.push_back(hex_digits[code >> 4]);
  out.push_back(hex_digits[code & 0xf]);
}

// U+0080 to U+009F are the UTF-8 bytes C2 80 to C2 9F.
bool starts_c1_control(std::string_view text, std::size_t at) {
  // A lone C2 at the very end has no second byte to test, so it is kept.
  if (at + 1 >= text.size() || static_cast<unsigned char>(text[at]) != 0xC2) return false;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next <= 0x9F;
}

}  // namespace

void append_escaped_control(std::string& out, char c) {
  switch (c) {
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: append_unicode_escape(out, static_cast<unsigned char>(c));
  }
}

std::string escape_control_characters(std::string_view text, LineFeeds line_feeds) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' && line_feeds == LineFeeds::keep) {
      out.push_back('\n');
    } else if (byte < 0x20) {
      append_escaped_control(out, text[i]);
    } else if (byte == 0x7F) {
      append_unicode_escape(out, byte);
    } else if (starts_c1_control(text, i)) {
      append_unicode_escape(out, static_cast<unsigned char>(text[++i]));
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
