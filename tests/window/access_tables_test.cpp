// Which framework commands the window may call, and the tables behind it.
#include <gtest/gtest.h>

#include "app_context/access_tables.hpp"

namespace {

// authority() resolves the tables from the manifests before both are moved into the authority, so
// the order of those two steps matters. The function-local static is built once, on first call,
// and every test reads that same instance.
const AccessAuthority& authority() {
  static const AccessAuthority access = [] {
    PluginManifests manifests = build_plugin_manifests();
    AccessTables tables = resolve_access_tables(manifests);
    return AccessAuthority(std::move(manifests), std::move(tables));
  }();
  return access;
}

// The two origins differ in the boolean and the URL; the case table expects a command that passes
// for own_page to fail for remote_page with the same label.
const PageOrigin own_page{true, "launcher://localhost/"};
const PageOrigin remote_page{false, "https://example.com/"};

// origin is a reference, so a case may only point at origins that outlive it, such as the two
// namespace constants.
struct AccessCase {
  std::string_view command;
  std::string_view label;
  const PageOrigin& origin;
  bool allowed;
};

TEST(AccessTablesTest, GrantsOnlyTheCoreDefaultsToOurOwnPageInWindowMain) {
  // The matching is exact. A capital letter in the plugin name, a trailing space, a label other
  // than "main", or the remote origin each turn an allowed command into a refusal. Names without
  // the "plugin:" prefix pass for any label and origin.
  const AccessCase cases[] = {
      {"plugin:event|listen", "main", own_page, true},
      {"plugin:event|unlisten", "main", own_page, true},
      {"plugin:app|version", "main", own_page, true},
      {"plugin:window|internal_toggle_maximize", "main", own_page, true},
      {"plugin:webview|internal_toggle_devtools", "main", own_page, true},
      {"plugin:dialog|message", "main", own_page, false},
      {"plugin:dialog|confirm", "main", own_page, false},
      {"plugin:opener|open_url", "main", own_page, false},
      {"plugin:opener|open_path", "main", own_page, false},
      {"plugin:os|platform", "main", own_page, false},
      {"plugin:os|hostname", "main", own_page, false},
      {"plugin:window|start_dragging", "main", own_page, false},
      {"plugin:window|close", "main", own_page, false},
      {"plugin:webview|create_webview", "main", own_page, false},
      {"plugin:nothing|here", "main", own_page, false},
      {"plugin:Event|listen", "main", own_page, false},
      {"plugin:event|listen ", "main", own_page, false},
      {"plugin:event|listen", "other", own_page, false},
      {"plugin:event|listen", "main", remote_page, false},
      // The program's own commands are not in the tables.
      {"get_download_state", "main", own_page, true},
      {"launch_exe", "other", remote_page, true},
  };
  for (const auto& c : cases) {
    Status checked = authority().check(c.command, c.label, c.origin);
    EXPECT_EQ(checked.ok(), c.allowed) << c.command << " / " << c.label << " / " << c.origin.url;
    // Only refusals are checked for text, and the error repeats the command exactly as it was
    // asked.
    if (!c.allowed) {
      EXPECT_EQ(checked.error(), "Command " + std::string(c.command) + " not allowed by ACL");
    }
  }
  EXPECT_FALSE(authority().has_program_manifest());
}

TEST(AccessTablesTest, DerivationGivesTheGoldenTables) {
  const PluginManifests& manifests = authority().manifests();
  std::vector<std::string> keys;
  std::size_t permissions = 0;
  // Each manifest must have a default set named "default" and no other permission sets. The
  // permission counts of all 13 manifests are summed for the golden total.
  for (const auto& [key, manifest] : manifests) {
    keys.push_back(key);
    permissions += manifest.permissions.size();
    EXPECT_TRUE(manifest.permission_sets.empty()) << key;
    EXPECT_EQ(manifest.default_set->identifier, "default");
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                            "core:resources", "core:tray", "core:webview", "core:window", "dialog",
                                            "opener", "os"}));
  EXPECT_EQ(permissions, 339u);

  const auto& tables = authority().tables();
  std::map<std::string, int> per_plugin;
  for (const auto& [key, grants] : tables.allowed_commands) {
    // Keys look like "plugin:NAME|command". substr skips the seven characters of "plugin:" and
    // stops before the bar. For "plugin:app|runtime_version", find('|') is 10, so the length is 3
    // and the key counts under "app".
    per_plugin[key.substr(7, key.find('|') - 7)]++;
    for (const auto& grant : grants) {
      EXPECT_TRUE(grant.local);
      EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"});
      EXPECT_TRUE(grant.webview_patterns.empty());
    }
  }
  // 4+4+5+22+8+1+11+4+26 is 85, so per_plugin covers every entry. "dialog", "opener", "os" and
  // "core" have manifests but no allowed commands.
  EXPECT_EQ(tables.allowed_commands.size(), 85u);
  EXPECT_EQ(per_plugin, (std::map<std::string, int>{{"app", 4}, {"event", 4}, {"image", 5}, {"menu", 22},
                                                     {"path", 8}, {"resources", 1}, {"tray", 11}, {"webview", 4},
                                                     {"window", 26}}));
  EXPECT_TRUE(tables.allowed_commands.contains("plugin:app|runtime_version"));
  EXPECT_TRUE(tables.denied_commands.empty());
  EXPECT_TRUE(tables.plugin_scopes.empty());
}

TEST(AccessTablesTest, PermissionsSpellUnderscoresAsHyphensAndOpenerHoldsTheUrlScopes) {
  const auto& window = authority().manifests().at("core:window").permissions;
  // Permission identifiers use hyphens while the command names they allow keep underscores.
  EXPECT_EQ(window.at("allow-is-always-on-top").allow, std::vector<std::string>{"is_always_on_top"});
  EXPECT_EQ(window.at("deny-is-always-on-top").deny, std::vector<std::string>{"is_always_on_top"});

  const auto& opener = authority().manifests().at("opener");
  EXPECT_EQ(opener.permissions.at("allow-default-urls").scope_allow,
            (std::vector<std::string>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})",
                                      R"({"url":"https://*"})"}));
  EXPECT_EQ(opener.default_set->members,
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
  // "allow-hostname" must be absent from the os defaults, which matches plugin:os|hostname being
  // refused above.
  const auto& os_defaults = authority().manifests().at("os").default_set->members;
  EXPECT_EQ(std::count(os_defaults.begin(), os_defaults.end(), "allow-hostname"), 0);
}

}  // namespace
