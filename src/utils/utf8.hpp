// Well-formedness of UTF-8 text (no overlong forms, no surrogates, nothing
// beyond U+10FFFF), for bytes that come from files and HTTP bodies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes the character that starts at text[at] into code_point and returns
// its length in bytes, or 0 when the bytes there are not well-formed UTF-8.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code_point);

bool is_valid_utf8(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);
