// The one-line debug rendering used by printed lines: texts in double quotes
// with escapes, lists as [a, b], records as Name { field: value, ... }.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game_files/model.hpp"

// The quoted form of a text or path.
std::string debug_quote(std::string_view text);
std::string debug_render(const std::vector<std::string>& texts);
std::string debug_render(const GameFile& file);
std::string debug_render(const Manifest& manifest);
std::string debug_render(const DownloadState& state);
