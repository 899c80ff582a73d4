// Cutting blanks off both ends of header and parameter texts, where each
// caller names the bytes it counts as blank.
#pragma once

#include <string_view>

inline std::string_view trim(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
