#include "webview/posix_path.hpp"

namespace {

// The names of `path` with "." and empty names dropped and ".." taking back
// the name before it; a ".." with nothing to take back stays when the path
// may climb (a relative one) and is dropped at the root.
std::string normal_names(std::string_view path, bool may_climb) {
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    if (name == ".." && !names.empty() && names.back() != "..") {
      names.pop_back();
    } else if (name != ".." || may_climb) {
      names.push_back(name);
    }
  }
  std::string joined;
  for (const auto name : names) {
    if (!joined.empty()) joined += '/';
    joined += name;
  }
  return joined;
}

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

// Without its trailing "/", but never shorter than its first character.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path;
}

}  // namespace

std::string posix_normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing_slash = path.ends_with('/');
  std::string names = normal_names(path, !absolute);
  if (names.empty()) {
    if (absolute) return "/";
    return trailing_slash ? "./" : ".";
  }
  if (trailing_slash) names += '/';
  return absolute ? "/" + names : names;
}

std::string posix_join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return posix_normalize(joined);
}

std::string posix_resolve(const std::vector<std::string>& parts, std::string_view current_folder) {
  std::string resolved;
  for (auto part = parts.rbegin(); part != parts.rend() && !is_absolute(resolved); ++part)
    if (!part->empty()) resolved = *part + "/" + resolved;
  if (!is_absolute(resolved)) resolved = std::string(current_folder) + "/" + resolved;
  return "/" + normal_names(resolved, false);
}

std::string posix_dirname(std::string_view path) {
  if (path.empty()) return ".";
  const std::string_view trimmed = without_trailing_slashes(path);
  const std::size_t slash = trimmed.rfind('/');
  // A slash at the very start is the root, not a separator.
  if (slash == std::string_view::npos || slash == 0) return is_absolute(path) ? "/" : ".";
  // POSIX leaves a leading "//" to the system, so it is kept whole.
  if (slash == 1 && is_absolute(path)) return "//";
  return std::string(trimmed.substr(0, slash));
}

std::string posix_basename(std::string_view path) {
  const std::string_view trimmed = without_trailing_slashes(path);
  if (trimmed == "/") return "";
  const std::size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

std::string posix_extname(std::string_view path) {
  const std::string name = posix_basename(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return "";
  return name.substr(dot);
}
