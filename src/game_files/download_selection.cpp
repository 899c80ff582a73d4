#include "game_files/download_selection.hpp"

#include <algorithm>
#include <string_view>

#include "game_files/login_config.hpp"
#include "utils/unicode_case.hpp"

namespace {

bool is_login_config(const GameFile& entry) { return entry.path == login_config_file_name; }

std::string with_forward_slashes(std::string_view path) {
  std::string text(path);
  std::ranges::replace(text, '\\', '/');
  return text;
}

}  // namespace

GameFileRefs exclude_login_config_file(const std::vector<GameFile>& files) {
  GameFileRefs selection;
  for (const GameFile& entry : files)
    if (!is_login_config(entry)) selection.push_back(&entry);
  return selection;
}

std::size_t count_downloadable_files(const std::vector<GameFile>& files) {
  return static_cast<std::size_t>(std::ranges::count_if(files, [](const GameFile& e) { return !is_login_config(e); }));
}

GameFileRefs select_requested_files(const std::vector<GameFile>& files, const std::vector<std::string>& requested) {
  GameFileRefs selection;
  for (const GameFile& entry : files)
    if (!is_login_config(entry) && std::ranges::find(requested, entry.path) != requested.end())
      selection.push_back(&entry);
  return selection;
}

bool file_selected(const std::vector<std::string>& requested, const GameFile& entry) {
  if (is_login_config(entry)) return false;
  if (std::ranges::find(requested, entry.path) != requested.end()) return true;
  const std::string path = with_forward_slashes(entry.path);
  const std::string lower_path = unicode_lowercase(path);
  for (const std::string& name : requested) {
    const std::string wanted = with_forward_slashes(name);
    if (wanted == path || unicode_lowercase(wanted) == lower_path) return true;
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> near_miss_pairs(const std::vector<std::string>& requested,
                                                                 const std::vector<GameFile>& files) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& name : requested)
    for (const GameFile& entry : files)
      if (with_forward_slashes(name) == with_forward_slashes(entry.path) ||
          unicode_lowercase(name) == unicode_lowercase(entry.path))
        pairs.emplace_back(name, entry.path);
  return pairs;
}
