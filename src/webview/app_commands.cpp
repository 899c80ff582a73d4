// "plugin:app|...": the application's identity, from the application context.
#include "build_settings.hpp"
#include "webview/platform_commands.hpp"

namespace {

using json = nlohmann::json;

Result<json> name(PlatformScope& scope, ArgumentBinder&) { return json(scope.app.product_name); }
Result<json> identifier(PlatformScope& scope, ArgumentBinder&) { return json(scope.app.identifier); }
Result<json> version(PlatformScope& scope, ArgumentBinder&) { return json(scope.app.version); }

// The window layer is built with the program and has no release of its own:
// its version is the build's package version.
Result<json> runtime_version(PlatformScope&, ArgumentBinder&) { return json(build_settings::package_version); }

constexpr PlatformCommandSpec commands[] = {
    {"plugin:app|identifier", identifier},
    {"plugin:app|name", name},
    {"plugin:app|runtime_version", runtime_version},
    {"plugin:app|version", version},
};

}  // namespace

std::span<const PlatformCommandSpec> app_commands() { return commands; }
