/*
 * Turns each kind of command result into its JSON text: Unit and an empty optional become null,
 * strings are JSON-quoted, a string list becomes a compact array.
 */
#include "main/command_results.hpp"

#include "game_files/model_json.hpp"
#include "utils/json_string.hpp"

std::string encode_result(Unit) { return "null"; }

std::string encode_result(const std::string& text) { return json_string(text); }

std::string encode_result(const std::vector<std::string>& list) {
  std::string out = "[";
  for (const auto& item : list) {
    // A size above 1 means an item follows "[", so a comma is due.
    if (out.size() > 1) out += ',';
    append_json_string(out, item);
  }
  out += ']';
  return out;
}

std::string encode_result(const std::optional<std::string>& text) { return text ? json_string(*text) : "null"; }

std::string encode_result(const std::optional<DownloadState>& state) {
  return state ? serialize_download_state(*state, JsonForm::compact) : "null";
}
