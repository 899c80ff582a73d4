// Full Unicode lower-casing of UTF-8 text in the root locale, so U+212A
// KELVIN SIGN becomes "k" and U+0130 becomes "i" with a combining dot.
// Ill-formed bytes are kept as they are.
#pragma once

#include <string>
#include <string_view>

std::string unicode_lowercase(std::string_view utf8);
