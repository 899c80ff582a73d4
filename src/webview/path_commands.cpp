// "plugin:path|...": path texts taken apart and put together lexically (the
// file system is never asked), and the application's known folders.
#include <glib.h>

#include <filesystem>

#include "webview/platform_commands.hpp"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

std::string normalized(const std::string& path) {
  std::string normal = fs::path(path).lexically_normal().string();
  return normal.empty() ? "." : normal;
}

// Segments joined with "/", as written: a later absolute segment does not
// replace the earlier ones.
std::string joined(const std::vector<std::string>& segments) {
  std::string path;
  for (const auto& segment : segments) {
    if (segment.empty()) continue;
    if (!path.empty()) path += '/';
    path += segment;
  }
  return normalized(path);
}

// The path without a trailing separator, so "a/b/" names "b".
fs::path named(const std::string& path) {
  fs::path normal = fs::path(normalized(path));
  return normal.has_filename() ? normal : normal.parent_path();
}

Result<json> with_path(ArgumentBinder& args, Result<json> (*answer)(const std::string& path)) {
  auto path = args.text("path");
  if (!path) return fail(path.error());
  return answer(path.value());
}

Result<json> basename(PlatformScope&, ArgumentBinder& args) {
  auto path = args.text("path");
  if (!path) return fail(path.error());
  auto suffix = args.optional_text("ext");
  if (!suffix) return fail(suffix.error());
  fs::path name = named(path.value());
  if (!name.has_filename()) return fail("Path \"" + path.value() + "\" has no base name");
  std::string base = name.filename().string();
  // The suffix goes as written (".json"), unless it is the whole name.
  if (const auto& ext = suffix.value(); ext && base.size() > ext->size() && base.ends_with(*ext))
    base.resize(base.size() - ext->size());
  return json(base);
}

Result<json> dirname(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> {
    fs::path name = named(path);
    if (!name.has_relative_path() || !name.has_parent_path())
      return fail("Path \"" + path + "\" has no parent folder");
    return json(name.parent_path().string());
  });
}

// Without the dot: "json" for "server_config.json".
Result<json> extname(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> {
    std::string extension = named(path).extension().string();
    if (extension.empty()) return fail("Path \"" + path + "\" has no extension");
    return json(extension.substr(1));
  });
}

Result<json> is_absolute(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> { return json(fs::path(path).is_absolute()); });
}

Result<json> normalize(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> { return json(normalized(path)); });
}

Result<json> join(PlatformScope&, ArgumentBinder& args) {
  auto paths = args.list("paths");
  if (!paths) return fail(paths.error());
  return json(joined(paths.value()));
}

// From the last absolute segment on, or from the current folder when none is.
Result<json> resolve(PlatformScope&, ArgumentBinder& args) {
  auto paths = args.list("paths");
  if (!paths) return fail(paths.error());
  fs::path resolved = fs::current_path();
  for (const auto& segment : paths.value())
    if (!segment.empty()) resolved /= segment;
  return json(normalized(resolved.string()));
}

struct BaseFolder {
  std::string_view name;
  const char* (*system_folder)();
  bool per_application;    // in a folder named by the identifier
  std::string_view below;  // a folder of its own below that
};
// The per-user folders of the freedesktop layout.
constexpr BaseFolder base_folders[] = {
    {"appConfig", g_get_user_config_dir, true, ""},
    {"appData", g_get_user_data_dir, true, ""},
    {"appCache", g_get_user_cache_dir, true, ""},
    {"appLog", g_get_user_state_dir, true, "logs"},
    {"home", g_get_home_dir, false, ""},
};

Result<json> resolve_directory(PlatformScope& scope, ArgumentBinder& args) {
  auto directory = args.text("directory");
  if (!directory) return fail(directory.error());
  auto path = args.optional_text("path");
  if (!path) return fail(path.error());
  for (const auto& folder : base_folders)
    if (folder.name == directory.value())
      return json(joined({folder.system_folder(), folder.per_application ? scope.app.identifier : "",
                          std::string(folder.below), path.value().value_or("")}));
  std::string known;
  for (const auto& folder : base_folders) known += (known.empty() ? "" : ", ") + std::string(folder.name);
  return args.invalid_args("directory", "unknown folder \"" + directory.value() + "\", expected one of " + known);
}

constexpr PlatformCommandSpec commands[] = {
    {"plugin:path|basename", basename},
    {"plugin:path|dirname", dirname},
    {"plugin:path|extname", extname},
    {"plugin:path|is_absolute", is_absolute},
    {"plugin:path|join", join},
    {"plugin:path|normalize", normalize},
    {"plugin:path|resolve", resolve},
    {"plugin:path|resolve_directory", resolve_directory},
};

}  // namespace

std::span<const PlatformCommandSpec> path_commands() { return commands; }
