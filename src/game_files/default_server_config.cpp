// Alone in its file so that the end-to-end host can link, in its place, a copy
// built against its own settings.
#include <cstdint>
#include <string>

#include "build_settings.hpp"
#include "game_files/server_config.hpp"

namespace {

constexpr std::uint16_t login_port = 44453;

// An empty setting keeps the game servers' layout: the manifest on port 8080
// of the server's host.
std::string manifest_url(const std::string& setting, const std::string& host) {
  return setting.empty() ? "http://" + host + ":8080/manifest.json" : setting;
}

}  // namespace

ServerConfig default_server_config() {
  const std::string test_host = build_settings::test_server_host;
  const std::string live_host = build_settings::live_server_host;
  return {{test_host, login_port, manifest_url(build_settings::test_manifest_url, test_host)},
          {"127.0.0.1", login_port, manifest_url(build_settings::development_manifest_url, test_host)},
          {live_host, login_port, manifest_url(build_settings::live_manifest_url, live_host)}};
}
