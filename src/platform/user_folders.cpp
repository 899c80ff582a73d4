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

}  // namespace

std::optional<std::filesystem::path> user_home_folder() { return absolute_path_from("HOME"); }

std::optional<std::filesystem::path> user_base_folder(const char* variable, std::string_view below_home) {
  if (auto base = absolute_path_from(variable)) return base;
  auto home = user_home_folder();
  if (!home) return std::nullopt;
  return *home / below_home;
}
