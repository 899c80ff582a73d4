// The install path as the verification commands take it from the text of
// download_state.json: read as generic JSON and nothing looked at but the
// "install_path" string, so a file the typed state reader rejects can still
// name it.
#pragma once

#include <string>
#include <string_view>

struct StateInstallPath {
  enum class Outcome {
    found,
    not_json,
    absent,  // not an object, no such key, or its value is not a string
  };
  Outcome outcome;
  std::string install_path;
};

StateInstallPath find_state_install_path(std::string_view state_text);
