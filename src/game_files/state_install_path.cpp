/*
 * Pulls the install path out of the state text with a parse that never throws. A leading
 * byte-order mark or a failed parse gives not_json, and a root that is not an object, or a missing
 * or non-string "install_path", gives absent.
 */
#include "game_files/state_install_path.hpp"

#include <nlohmann/json.hpp>

StateInstallPath find_state_install_path(std::string_view state_text) {
  // JSON text has no byte-order mark; the parser would skip one silently.
  if (state_text.starts_with("\xEF\xBB\xBF")) return {StateInstallPath::Outcome::not_json, {}};
  const auto state = nlohmann::json::parse(state_text, nullptr, /*allow_exceptions=*/false);
  if (state.is_discarded()) return {StateInstallPath::Outcome::not_json, {}};
  if (!state.is_object()) return {StateInstallPath::Outcome::absent, {}};
  const auto found = state.find("install_path");
  if (found == state.end() || !found->is_string()) return {StateInstallPath::Outcome::absent, {}};
  return {StateInstallPath::Outcome::found, found->get<std::string>()};
}
