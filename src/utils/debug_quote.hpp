// The quoted debug form of a text or path in printed lines: double quotes,
// with escapes for quotes, backslashes, controls, invisible characters and
// bytes that are not well-formed UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string debug_quote(std::string_view text);
// Appends the quoted form to `out`.
void append_debug_quote(std::string& out, std::string_view text);
