// A game served from a loopback HTTP server, a configuration directory of
// its own and a window that records its events: what the download commands'
// tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "game_files/model.hpp"
#include "game_files/model_json.hpp"
#include "game_files/sha256_hasher.hpp"
#include "loopback_http_server.hpp"
#include "main/command_request.hpp"
#include "config_home.hpp"
#include "temp_dir.hpp"

struct RecordedEvent {
  std::string name;
  std::string payload;
  friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

// The expected lines appear in `lines` in this order (other lines may come
// between them: the configuration and state loaders print their own).
inline ::testing::AssertionResult contains_in_order(const std::vector<std::string>& lines,
                                                    const std::vector<std::string>& expected) {
  auto at = lines.begin();
  for (const std::string& line : expected) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) return ::testing::AssertionFailure() << "missing or out of order: " << line;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class DownloadFixture : public ::testing::Test {
 protected:
  struct ServedFile {
    std::string path;
    std::string content;
  };

  void SetUp() override { write_server_config(); }

  // Each server type's manifest on the loopback server; live's URL holds a
  // secret that must never be printed.
  void write_server_config() {
    ServerConfig config;
    config.live.manifest_url = server.url("/live/manifest.json?token=secret");
    config.test.manifest_url = server.url("/test/manifest.json");
    config.development.manifest_url = server.url("/development/manifest.json");
    config_home.write("server_config.json", serialize_server_config(config));
  }

  std::filesystem::path state_file() const { return config_home.file("download_state.json"); }
  std::string install_path() const { return (temp.path() / "game").string(); }

  // Serves the files under /files and their manifest as the server type's;
  // each file's hash is its content's unless given.
  Manifest serve_game(const std::string& server_type, const std::vector<ServedFile>& files) {
    Manifest manifest;
    manifest.base_url = server.url("/files");
    for (const ServedFile& file : files) {
      manifest.files.push_back({file.path, file.content.size(), sha256_hex(file.content)});
      server.route("/files/" + file.path, LoopbackReply::body(file.content, "application/octet-stream"));
    }
    serve_manifest(server_type, manifest);
    return manifest;
  }
  void serve_manifest(const std::string& server_type, const Manifest& manifest) {
    server.route("/" + server_type + "/manifest.json",
                 LoopbackReply::body(serialize_manifest(manifest, JsonForm::compact), "application/json"));
  }

  // Records, whenever the file at url_path is requested, what the state file
  // held at that moment.
  void record_state_at(const std::string& url_path, std::string content) {
    LoopbackReply reply = LoopbackReply::body(std::move(content), "application/octet-stream");
    reply.before_piece = [this](std::size_t) {
      std::lock_guard lock(mutex_);
      states_seen_.push_back(read_file(state_file()));
    };
    server.route(url_path, reply);
  }
  std::vector<std::string> states_seen() const {
    std::lock_guard lock(mutex_);
    return states_seen_;
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const RecordedEvent& event : events()) names.push_back(event.name);
    return names;
  }

  std::string game_file(const std::string& relative) const {
    return read_file(std::filesystem::path(install_path()) / relative);
  }

  TempConfigHome config_home;
  TempDir temp;
  LoopbackHttpServer server;
  Window window{[this](std::string_view name, std::string payload) {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(name), std::move(payload)});
  }};

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
  std::vector<std::string> states_seen_;
};
