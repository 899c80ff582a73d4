// Which of the framework's own commands ("plugin:X|Y") the window may call.
// Built once from program data; read-only afterwards. The program's own
// commands are not in these tables.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context/page_origin.hpp"
#include "utils/result.hpp"

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

struct PluginPermission {
  std::string identifier;
  std::vector<std::string> allow;  // plugin-relative command names
  std::vector<std::string> deny;
  std::optional<std::vector<std::string>> scope_allow;  // JSON texts
};

struct PluginManifest {
  std::optional<PermissionSet> default_set;
  std::map<std::string, PluginPermission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<std::string> scope_schema;
};

using PluginManifests = std::map<std::string, PluginManifest>;

struct CommandGrant {
  bool local;                      // the page is served from the embedded files
  std::string remote_url_pattern;  // for remote grants only
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_ref;
};

struct AccessTables {
  std::map<std::string, std::vector<CommandGrant>> allowed_commands;  // by "plugin:X|Y"
  std::map<std::string, std::vector<CommandGrant>> denied_commands;
  std::map<std::uint64_t, std::vector<std::string>> command_scopes;
  std::map<std::string, std::vector<std::string>> plugin_scopes;
};

PluginManifests build_plugin_manifests();
// Expands the "core" default set into local grants for window "main".
AccessTables resolve_access_tables(const PluginManifests& manifests);

class AccessAuthority {
 public:
  AccessAuthority(PluginManifests manifests, AccessTables tables);

  // The grants of `command` that apply to this caller, or none.
  std::optional<std::vector<CommandGrant>> find_grants(std::string_view command, std::string_view window_label,
                                                       std::string_view webview_label, const PageOrigin& origin) const;
  // Whether the program's own commands are gated too; never, here.
  bool has_program_manifest() const;
  // The check made before a framework command runs: refused calls get
  // "Command {command} not allowed by ACL".
  Status check(std::string_view command, std::string_view window_label, const PageOrigin& origin) const;

  const PluginManifests& manifests() const { return manifests_; }
  const AccessTables& tables() const { return tables_; }

 private:
  PluginManifests manifests_;
  AccessTables tables_;
};
