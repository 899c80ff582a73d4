// A fresh, empty $XDG_CONFIG_HOME for one test, so the launcher's
// configuration folder resolves into it; the folder itself is not created.
#pragma once

#include <filesystem>
#include <string_view>

#include "scoped_env.hpp"
#include "temp_dir.hpp"

class TempConfigHome {
 public:
  TempConfigHome() : env_("XDG_CONFIG_HOME", home_.path().string()) {}

  const std::filesystem::path& home() const { return home_.path(); }
  std::filesystem::path config_dir() const { return home_.path() / relative_config_dir(); }
  std::filesystem::path file(std::string_view name) const { return config_dir() / name; }
  // Writes a file into the configuration folder, creating the folder.
  std::filesystem::path write(std::string_view name, std::string_view content) const {
    return home_.write(relative_config_dir() / name, content);
  }

 private:
  static std::filesystem::path relative_config_dir() { return "QuellmarVostrand/PelruneLauncher/config"; }

  TempDir home_;
  ScopedEnv env_;
};
