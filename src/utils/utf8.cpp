/*
 * Checks and writes UTF-8 one character at a time: decode_utf8 reads one sequence and rejects
 * malformed ones, is_valid_utf8 walks a whole string with it, and append_utf8 does the reverse
 * encoding.
 */
#include "utils/utf8.hpp"

// The caller must keep at below text.size(), because the lead byte is read before any length
// check.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  // The lead byte's range rules out overlong two-byte forms and values beyond
  // U+10FFFF; the minimum below rules out the longer overlong forms.
  std::size_t length;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Keeps the lead byte's payload bits: for length 2 the mask is 0x1F, so lead 0xC3 gives 3, and
  // continuation byte A9 then yields (3 << 6) | 0x29 = 0xE9.
  code_point = lead & (0x7F >> length);
  // A sequence cut off by the end of the text is rejected before its continuation bytes are read.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // E0 80 80 decodes to 0, which is below 0x800, and ED A0 80 decodes to U+D800, so both are
  // refused here.
  if (code_point < minimum || code_point > 0x10FFFF || surrogate) return 0;
  return length;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t at = 0;
  char32_t code_point;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = decode_utf8(text, at, code_point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t code_point) {
  const auto put = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}
