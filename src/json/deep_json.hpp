// Parsed JSON values (nlohmann/json) of any depth, handled without recursion:
// a recursive copy or dump of a value nested some thousands of levels deep
// overflows the stack (sooner in the sanitizer build). Parsing and freeing a
// value never recurse.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// The member `key` of an object, where it lies; null when `object` is no
// object or has no such member.
const nlohmann::json* find_member(const nlohmann::json& object, std::string_view key);

// The value as compact JSON text, the same text as its dump().
std::string compact_json_text(const nlohmann::json& value);
