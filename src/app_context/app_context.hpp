// The application context: the fixed description of the launcher that the
// window layer is started with. Built once at start-up from compiled-in data;
// nothing is read from disk.
#pragma once

#include <boost/url/url.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context/access_tables.hpp"
#include "app_context/embedded_files.hpp"
#include "app_context/window_icon.hpp"

struct WindowConfig {
  std::string label;
  std::string url;  // application path, served from the embedded files
  std::string title;
  double width;
  double height;
  bool resizable;
  bool devtools;
  // Options left at the framework's defaults.
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  bool center = false;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
};

struct SemanticVersion {
  std::uint64_t major;
  std::uint64_t minor;
  std::uint64_t patch;
  std::string pre_release;
  std::string build;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// "1.2.3", with optional "-pre.release" and "+build"; no leading zeros.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::vector<std::string> capabilities;
  std::optional<std::string> content_security_policy;
  boost::urls::url dev_url;
  std::filesystem::path frontend_dist;
  std::vector<std::string> bundle_icons;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct AppContext {
  AppConfig config;
  EmbeddedAssets assets;
  WindowIcon icon;
  PackageInfo package;
  AccessAuthority access;
};

// The built-in values that must parse; tests replace them to make the build fail.
struct AppContextSource {
  std::string_view version;
  std::string_view dev_url;
  const EmbeddedFileTable* files;
};
AppContextSource builtin_app_context_source();

// Throws (a panic of the context build) when a built-in value does not parse.
AppContext build_app_context(const AppContextSource& source);
AppContext build_app_context();
