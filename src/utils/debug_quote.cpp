#include "utils/debug_quote.hpp"

#include "utils/utf8.hpp"

namespace {

constexpr char hex_digits[] = "0123456789abcdef";
constexpr char upper_hex_digits[] = "0123456789ABCDEF";

// Characters that would not show, or would disturb the line they are printed
// in: controls, invisible format characters, line separators, bidi overrides.
bool is_non_printable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

void append_code_point_escape(std::string& out, char32_t c) {
  out += "\\u{";
  int shift = 20;
  while (shift > 0 && ((c >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out.push_back(hex_digits[(c >> shift) & 0xF]);
  out.push_back('}');
}

}  // namespace

void append_debug_quote(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c;
    const std::size_t length = decode_utf8(text, at, c);
    if (length == 0) {
      // A byte that is not part of well-formed UTF-8 (paths may hold them).
      const auto byte = static_cast<unsigned char>(text[at++]);
      out += "\\x";
      out.push_back(upper_hex_digits[byte >> 4]);
      out.push_back(upper_hex_digits[byte & 0xF]);
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default:
        if (is_non_printable(c))
          append_code_point_escape(out, c);
        else
          out.append(text.substr(at, length));
    }
    at += length;
  }
  out.push_back('"');
}

std::string debug_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_quote(out, text);
  return out;
}
