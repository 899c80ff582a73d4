// JSON string literals as every writer of the program spells them: only '"',
// '\\', \b, \f, \n, \r and \t are escaped by name, other control characters as
// \u00xx (lower-case hex); '/', DEL and non-ASCII bytes are written unchanged.
#pragma once

#include <string>
#include <string_view>

void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);
