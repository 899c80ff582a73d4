// A fresh, empty $XDG_CONFIG_HOME for one test, so the launcher's
// configuration folder resolves into it; the folder itself is not created.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game_files/model_json.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"

inline std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class TempConfigHome {
 public:
  TempConfigHome() : env_("XDG_CONFIG_HOME", home_.path().string()) {}

  const std::filesystem::path& home() const { return home_.path(); }
  std::filesystem::path config_dir() const { return home_.path() / relative_config_dir(); }
  std::filesystem::path file(std::string_view name) const { return config_dir() / name; }
  // The text with every "{dir}" replaced by the configuration folder's path
  // and every "{home}" by the home's.
  std::string expand(std::string text) const {
    return replace_all(replace_all(std::move(text), "{dir}", config_dir().string()), "{home}", home().string());
  }
  // Each text expanded so.
  std::vector<std::string> expand_all(const std::vector<std::string>& texts) const {
    std::vector<std::string> out;
    for (const std::string& text : texts) out.push_back(expand(text));
    return out;
  }
  // Writes a file into the configuration folder, creating the folder.
  std::filesystem::path write(std::string_view name, std::string_view content) const {
    return home_.write(relative_config_dir() / name, content);
  }

 private:
  static std::filesystem::path relative_config_dir() { return "QuellmarVostrand/PelruneLauncher/config"; }

  TempDir home_;
  ScopedEnv env_;
};

// Writes download_state.json into the configuration folder, indented as the
// commands write it.
inline void write_download_state(const TempConfigHome& home, const DownloadState& state) {
  home.write("download_state.json", serialize_download_state(state, JsonForm::indented));
}

// No configuration folder at all: neither $XDG_CONFIG_HOME nor $HOME is set
// for one scope, so the launcher cannot place its files.
class NoConfigDir {
 private:
  ScopedEnv xdg_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv home_{"HOME", std::nullopt};
};
