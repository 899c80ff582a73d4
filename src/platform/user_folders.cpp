/*
 * Resolves the freedesktop base folders from the environment. Each kind indexes base_folders for
 * its variable and its fallback below home. An absolute value of the variable wins; otherwise
 * $HOME plus the fallback is used, and user_application_folder appends the application's name.
 */
#include "platform/user_folders.hpp"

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

struct BaseFolder {
  const char* variable;
  std::string_view below_home;
};
// In the order of UserFolder.
constexpr BaseFolder base_folders[] = {
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_CACHE_HOME", ".cache"},
    {"XDG_STATE_HOME", ".local/state"},
};

}  // namespace

std::optional<std::filesystem::path> user_home_folder() { return absolute_path_from("HOME"); }

std::optional<std::filesystem::path> user_folder(UserFolder kind) {
  // The enum's value indexes the table directly, so the entries must stay in UserFolder's order;
  // for example, state (3) picks XDG_STATE_HOME.
  const BaseFolder& folder = base_folders[static_cast<std::size_t>(kind)];
  if (auto base = absolute_path_from(folder.variable)) return base;
  auto home = user_home_folder();
  if (!home) return std::nullopt;
  return *home / folder.below_home;
}

std::optional<std::filesystem::path> user_application_folder(UserFolder kind, std::string_view application) {
  auto base = user_folder(kind);
  if (!base) return std::nullopt;
  return *base / application;
}
