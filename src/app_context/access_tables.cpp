/*
 * Turns the compiled plugin permission list into per-plugin manifests, expands the core default
 * set into grants that local pages in window "main" may use, and answers whether a command may
 * run. build_plugin_manifests must run first; its result feeds resolve_access_tables, and
 * AccessAuthority keeps both. A "plugin:" command passes check only if it is not denied and has a
 * grant whose origin and window or webview label both match the caller.
 */
#include "app_context/access_tables.hpp"

#include <fnmatch.h>

#include "plugin_permissions.hpp"
#include "utils/json_string.hpp"

namespace {

constexpr std::string_view core_prefix = "core:";
constexpr std::string_view app_manifest_key = "__app-acl__";

// For example, "emit_to" becomes "emit-to", so allow_id gives "allow-emit-to". Command keys keep
// the underscored name.
std::string hyphenated(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '_') c = '-';
  return out;
}

std::string allow_id(std::string_view command) { return "allow-" + hyphenated(command); }

// "core:event" + "listen" -> "plugin:event|listen".
std::string command_key(std::string_view manifest_key, std::string_view command) {
  if (manifest_key.starts_with(core_prefix)) manifest_key.remove_prefix(core_prefix.size());
  return "plugin:" + std::string(manifest_key) + "|" + std::string(command);
}

// With flags 0, '*' also matches '/', and a pattern with no wildcards, such as "main", matches
// only that exact text.
bool matches(const std::string& pattern, std::string_view text) {
  return fnmatch(pattern.c_str(), std::string(text).c_str(), 0) == 0;
}

}  // namespace

PluginManifests build_plugin_manifests() {
  PluginManifests manifests;
  for (const auto& plugin : plugin_permissions::plugins) {
    PluginManifest manifest;
    PermissionSet defaults{"default", "", {}};
    for (auto member : plugin.default_set)
      defaults.members.push_back(plugin.key == "core" ? std::string(member) : allow_id(member));
    manifest.default_set = std::move(defaults);

    for (auto command : plugin.commands) {
      const std::string name(command);
      // emplace never overwrites, so if a command is repeated, only its first permission is kept.
      manifest.permissions.emplace(allow_id(command), PluginPermission{allow_id(command), {name}, {}, std::nullopt});
      const std::string deny = "deny-" + hyphenated(command);
      manifest.permissions.emplace(deny, PluginPermission{deny, {}, {name}, std::nullopt});
    }
    if (plugin.key == "opener") {
      std::vector<std::string> scopes;
      // Each scope is the JSON text of an object with a "url" field.
      for (auto url : plugin_permissions::opener_default_url_scopes) scopes.push_back("{\"url\":" + json_string(url) + "}");
      const std::string id(plugin_permissions::opener_default_urls);
      manifest.permissions.emplace(id, PluginPermission{id, {}, {}, std::move(scopes)});
    }
    manifests.emplace(std::string(plugin.key), std::move(manifest));
  }
  return manifests;
}

AccessTables resolve_access_tables(const PluginManifests& manifests) {
  AccessTables tables;
  // A local grant, so pages from a remote origin never match it. It has one window pattern and no
  // webview patterns.
  const CommandGrant grant{true, "", {std::string(plugin_permissions::granted_window)}, {}, std::nullopt};
  for (const auto& member : manifests.at("core").default_set->members) {
    // "core:event:default" names the default set of manifest "core:event".
    const std::string manifest_key = member.substr(0, member.rfind(':'));
    // map::at throws if a core member names no manifest.
    const PluginManifest& manifest = manifests.at(manifest_key);
    for (const auto& permission_id : manifest.default_set->members)
      for (const auto& command : manifest.permissions.at(permission_id).allow)
        tables.allowed_commands[command_key(manifest_key, command)] = {grant};
  }
  return tables;
}

AccessAuthority::AccessAuthority(PluginManifests manifests, AccessTables tables)
    : manifests_(std::move(manifests)), tables_(std::move(tables)) {}

std::optional<std::vector<CommandGrant>> AccessAuthority::find_grants(std::string_view command,
                                                                      std::string_view window_label,
                                                                      std::string_view webview_label,
                                                                      const PageOrigin& origin) const {
  const std::string key(command);
  // A denial wins over any grant. resolve_access_tables never fills denied_commands, so here this
  // check finds nothing.
  if (tables_.denied_commands.contains(key)) return std::nullopt;
  auto allowed = tables_.allowed_commands.find(key);
  if (allowed == tables_.allowed_commands.end()) return std::nullopt;

  std::vector<CommandGrant> applying;
  for (const auto& grant : allowed->second) {
    // Local grants apply only to local pages, and remote grants only to remote pages whose URL
    // matches the grant's pattern.
    const bool origin_matches = grant.local ? origin.local : !origin.local && matches(grant.remote_url_pattern, origin.url);
    bool label_matches = false;
    // A grant applies if any of its webview or window patterns matches. A grant with neither kind
    // of pattern never applies.
    for (const auto& pattern : grant.webview_patterns) label_matches = label_matches || matches(pattern, webview_label);
    for (const auto& pattern : grant.window_patterns) label_matches = label_matches || matches(pattern, window_label);
    if (origin_matches && label_matches) applying.push_back(grant);
  }
  if (applying.empty()) return std::nullopt;
  return applying;
}

// The manifest keys come only from the plugin list, which has no such key, so this is false for
// the tables built here.
bool AccessAuthority::has_program_manifest() const { return manifests_.contains(std::string(app_manifest_key)); }

Status AccessAuthority::check(std::string_view command, std::string_view window_label, const PageOrigin& origin) const {
  // Commands without the "plugin:" prefix skip the tables entirely while there is no program
  // manifest.
  if (!command.starts_with("plugin:") && !has_program_manifest()) return success();
  // The window has one webview, labelled like the window.
  if (find_grants(command, window_label, window_label, origin)) return success();
  return fail("Command " + std::string(command) + " not allowed by ACL");
}
