// "plugin:path|...": path texts taken apart and put together lexically (the
// file system is never asked), and the application's known folders.
#include <filesystem>

#include "platform/user_folders.hpp"
#include "webview/platform_commands.hpp"
#include "webview/posix_path.hpp"

namespace {

using json = nlohmann::json;

// Binds the required "path" text and passes it to `answer`; if binding fails, `answer` is never
// called. A lambda with no captures converts to this function pointer.
Result<json> with_path(ArgumentBinder& args, Result<json> (*answer)(const std::string& path)) {
  auto path = args.text("path");
  if (!path) return fail(path.error());
  return answer(path.value());
}

Result<json> basename(PlatformScope&, ArgumentBinder& args) {
  auto path = args.text("path");
  if (!path) return fail(path.error());
  // "ext" may be absent, in which case the name is returned whole.
  auto suffix = args.optional_text("ext");
  if (!suffix) return fail(suffix.error());
  // Example: "/a/b/config.json" with ext ".json" gives "config"; with ext "config.json" the name
  // stays "config.json".
  std::string base = posix_basename(path.value());
  // The suffix goes as written (".json"), unless it is the whole name.
  if (const auto& ext = suffix.value(); ext && base.size() > ext->size() && base.ends_with(*ext))
    base.resize(base.size() - ext->size());
  return json(base);
}

Result<json> dirname(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> { return json(posix_dirname(path)); });
}

// Without the dot: "json" for "server_config.json".
Result<json> extname(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> {
    std::string extension = posix_extname(path);
    // Refused for names such as "config", ".bashrc" or "..", for which posix_extname gives "".
    if (extension.empty()) return fail("Path \"" + path + "\" has no extension");
    // posix_extname keeps the leading dot, so substr(1) drops it.
    return json(extension.substr(1));
  });
}

// Purely lexical: only a leading "/" counts as absolute.
Result<json> is_absolute(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> { return json(path.starts_with('/')); });
}

Result<json> normalize(PlatformScope&, ArgumentBinder& args) {
  return with_path(args, [](const std::string& path) -> Result<json> { return json(posix_normalize(path)); });
}

// Parts are joined with "/" and normalised, and empty parts are skipped.
Result<json> join(PlatformScope&, ArgumentBinder& args) {
  auto paths = args.list("paths");
  if (!paths) return fail(paths.error());
  return json(posix_join(paths.value()));
}

Result<json> resolve(PlatformScope&, ArgumentBinder& args) {
  auto paths = args.list("paths");
  if (!paths) return fail(paths.error());
  // The current folder anchors a relative result, so the answer is always absolute. Example: ["a",
  // "/b", "c"] gives "/b/c", since the scan from the right stops at "/b".
  return json(posix_resolve(paths.value(), std::filesystem::current_path().string()));
}

struct KnownFolder {
  std::string_view name;
  // The place in the freedesktop layout the application's folder sits in.
  std::optional<UserFolder> base;  // the application's folder in it; nothing: the home folder
  std::string_view below;          // a folder of its own below that
};
// The per-user folders of the freedesktop layout.
constexpr KnownFolder known_folders[] = {
    {"appConfig", UserFolder::config, ""},
    {"appData", UserFolder::data, ""},
    {"appCache", UserFolder::cache, ""},
    {"appLog", UserFolder::state, "logs"},
    {"home", std::nullopt, ""},
};

// `path` below the folder: relative, and not climbing above it once normalised.
Result<json> below_folder(const KnownFolder& folder, const std::string& identifier, const std::string& path,
                          ArgumentBinder& args) {
  // Normalising first means "a/../../x" becomes "../x" and is caught as climbing.
  const std::string normal = posix_normalize(path);
  if (normal.starts_with('/'))
    return args.invalid_args("path", "\"" + path + "\" is absolute, expected a path below the folder " +
                                         std::string(folder.name));
  if (normal == ".." || normal.starts_with("../"))
    return args.invalid_args("path", "\"" + path + "\" climbs above the folder " + std::string(folder.name));
  // The application's own folder within the layout for app folders, or the home folder for "home".
  auto place = folder.base ? user_application_folder(*folder.base, identifier) : user_home_folder();
  if (!place) return fail("No folder for " + std::string(folder.name) + ": HOME is not an absolute path");
  // Example: appLog with "game.log" gives PLACE/logs/game.log. An empty path gives the folder
  // itself, because it normalises to "." and the final normalise drops that.
  return json(posix_join({place->string(), std::string(folder.below), normal}));
}

Result<json> resolve_directory(PlatformScope& scope, ArgumentBinder& args) {
  auto directory = args.text("directory");
  if (!directory) return fail(directory.error());
  auto path = args.optional_text("path");
  if (!path) return fail(path.error());
  // The first entry whose name matches is used, and a missing "path" means the folder itself.
  for (const auto& folder : known_folders)
    if (folder.name == directory.value())
      return below_folder(folder, scope.app.identifier, path.value().value_or(""), args);
  // Otherwise, the error lists every known name in table order: "appConfig, appData, appCache,
  // appLog, home".
  std::string known;
  for (const auto& folder : known_folders) known += (known.empty() ? "" : ", ") + std::string(folder.name);
  return args.invalid_args("directory", "unknown folder \"" + directory.value() + "\", expected one of " + known);
}

// The names this group answers; run_platform_command merges them with the other groups.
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

// A span over the static array, valid for the whole run of the program.
std::span<const PlatformCommandSpec> path_commands() { return commands; }
