/*
 * Builds the per-user launcher config path under the user's config folder, or nothing when that
 * folder is unknown.
 */
#include "game_files/config_dir.hpp"

#include "platform/user_folders.hpp"

std::optional<std::filesystem::path> launcher_config_dir() {
  auto base = user_folder(UserFolder::config);
  if (!base) return std::nullopt;
  return *base / "QuellmarVostrand" / "PelruneLauncher" / "config";
}
