/*
 * Builds the launcher's context from compiled configuration: copies the product and window
 * settings, parses the development URL and the version, and derives the access tables from the
 * plugin permission list. Either parse failure panics, so a context exists only with a valid URL
 * and version. The overload taking a source lets the version, development URL and files differ
 * from the compiled ones; every other field always comes from application_config.
 */
#include "app_context/app_context.hpp"

#include <boost/url/parse.hpp>

#include <charconv>

#include "app_context/window_icon.hpp"
#include "application_config.hpp"
#include "runtime/panic.hpp"

namespace {

std::string text(std::string_view view) { return std::string(view); }

template <class Range>
std::vector<std::string> texts(const Range& views) {
  return {views.begin(), views.end()};
}

// Empty parts and leading zeros are rejected: "0" and "110" pass, while "07" and "" fail.
bool is_numeric_identifier(std::string_view part) {
  if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
  for (char c : part)
    if (c < '0' || c > '9') return false;
  return true;
}

// Empty parts are rejected, so "a..b", ".a" and "a." all fail. Parts may contain only letters,
// digits and hyphens.
bool is_dot_separated_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find('.', start), text.size());
    std::string_view part = text.substr(start, end - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// Splits off the build metadata at the first '+' before looking for '-', so a hyphen inside the
// build part is not taken as a pre-release marker. For example, "1.2.3-rc.1+b-7" gives build
// "b-7", pre-release "rc.1" and 1.2.3.
Result<SemanticVersion> parse_semantic_version(std::string_view version) {
  SemanticVersion parsed{};
  if (auto plus = version.find('+'); plus != std::string_view::npos) {
    parsed.build = text(version.substr(plus + 1));
    if (!is_dot_separated_identifiers(parsed.build)) return fail("invalid build metadata in version \"" + text(version) + "\"");
    version = version.substr(0, plus);
  }
  if (auto dash = version.find('-'); dash != std::string_view::npos) {
    parsed.pre_release = text(version.substr(dash + 1));
    if (!is_dot_separated_identifiers(parsed.pre_release)) return fail("invalid pre-release in version \"" + text(version) + "\"");
    version = version.substr(0, dash);
  }
  std::uint64_t* fields[] = {&parsed.major, &parsed.minor, &parsed.patch};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t end = i < 2 ? version.find('.', start) : version.size();
    if (end == std::string_view::npos) return fail("version \"" + text(version) + "\" needs major.minor.patch");
    std::string_view part = version.substr(start, end - start);
    // from_chars reports values above the 64-bit maximum as out of range, and these fail too.
    if (!is_numeric_identifier(part) || std::from_chars(part.data(), part.data() + part.size(), *fields[i]).ec != std::errc())
      return fail("invalid number \"" + text(part) + "\" in version \"" + text(version) + "\"");
    start = end + 1;
  }
  return parsed;
}

AppContextSource builtin_app_context_source() {
  return {application_config::version, application_config::dev_url, &embedded_front_end};
}

AppContext build_app_context(const AppContextSource& source) {
  namespace cfg = application_config;
  AppConfig config;
  config.product_name = text(cfg::product_name);
  config.version = text(source.version);
  config.identifier = text(cfg::identifier);
  config.windows.push_back(WindowConfig{text(cfg::main_window::label), text(cfg::main_window::url),
                                        text(cfg::product_name), cfg::main_window::width, cfg::main_window::height,
                                        cfg::main_window::resizable, cfg::main_window::devtools});
  config.capabilities = texts(cfg::capabilities);
  auto dev_url = boost::urls::parse_absolute_uri(source.dev_url);
  if (!dev_url) panic("invalid development URL \"" + text(source.dev_url) + "\": " + dev_url.error().message());
  config.dev_url = *dev_url;
  config.frontend_dist = text(cfg::frontend_dist);
  config.bundle_icons = texts(cfg::bundle_icons);

  auto version = parse_semantic_version(source.version);
  if (!version) panic(version.error());
  PackageInfo package{config.product_name, version.value(), text(cfg::package::authors),
                      text(cfg::package::description), config.product_name};

  PluginManifests manifests = build_plugin_manifests();
  AccessTables tables = resolve_access_tables(manifests);
  // source.files is dereferenced here, so it must not be null.
  return AppContext{std::move(config), EmbeddedAssets(*source.files),
                    WindowIcon{window_icon_rgba(), window_icon_size, window_icon_size}, std::move(package),
                    AccessAuthority(std::move(manifests), std::move(tables))};
}

AppContext build_app_context() { return build_app_context(builtin_app_context_source()); }
