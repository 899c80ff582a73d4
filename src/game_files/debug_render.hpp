// The one-line debug rendering used by printed lines: texts in double quotes
// with escapes, lists as [a, b], pairs as (a, b), an absent optional value as
// None and a present one as Some(value), records as Name { field: value, ... }.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game_files/model.hpp"
#include "utils/debug_quote.hpp"

std::string debug_render(const std::vector<std::string>& texts);
std::string debug_render(const std::optional<std::vector<std::string>>& texts);
std::string debug_render(const std::vector<std::pair<std::string, std::string>>& pairs);
std::string debug_render(const DownloadState& state);
