/*
 * Checks server-given manifest paths with one platform-independent rule before joining them to the
 * install directory.
 */
#include "game_files/manifest_path.hpp"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool has_parent_component(std::string_view path) {
  std::size_t start = 0;
  // The bound includes path.size(), so the segment after the last separator is checked too: "a\.."
  // splits into "a" and ".." and fails.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool is_safe_manifest_path(std::string_view manifest_path) {
  if (manifest_path.find('\0') != std::string_view::npos) return false;
  if (!manifest_path.empty() && is_separator(manifest_path.front())) return false;
  if (manifest_path.size() >= 2 && is_ascii_letter(manifest_path[0]) && manifest_path[1] == ':') return false;
  // This adds the host platform's own idea of an absolute path on top of the explicit checks
  // above.
  if (std::filesystem::path(manifest_path).is_absolute()) return false;
  return !has_parent_component(manifest_path);
}

std::optional<std::filesystem::path> install_file_path(const std::filesystem::path& install_dir,
                                                       std::string_view manifest_path) {
  if (!is_safe_manifest_path(manifest_path)) return std::nullopt;
  return install_dir / manifest_path;
}
