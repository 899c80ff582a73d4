#include "game_files/config_dir.hpp"

#include <cstdlib>

namespace {

// An environment variable's value when it names an absolute path.
std::optional<std::filesystem::path> absolute_path_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::filesystem::path> launcher_config_dir() {
  auto base = absolute_path_from("XDG_CONFIG_HOME");
  if (!base) {
    base = absolute_path_from("HOME");
    if (!base) return std::nullopt;
    *base /= ".config";
  }
  return *base / "QuellmarVostrand" / "PelruneLauncher" / "config";
}
