// A game served from a loopback HTTP server, a configuration directory of
// its own and a window that records its events: what the download commands'
// tests share.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "file_bytes.hpp"
#include "game_files/model.hpp"
#include "game_files/model_json.hpp"
#include "utils/sha256_hasher.hpp"
#include "loopback_http_server.hpp"
#include "runtime/command_request.hpp"
#include "config_home.hpp"
#include "contains_in_order.hpp"
#include "temp_dir.hpp"

struct RecordedEvent {
  std::string name;
  std::string payload;
  friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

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
  // A state naming the fixture's install path.
  void store_state(const std::vector<std::string>& completed, const std::string& server_type) {
    DownloadState state;
    state.install_path = install_path();
    state.completed_files = completed;
    state.server_type = server_type;
    write_download_state(config_home, state);
  }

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
      states_seen_.push_back(file_bytes(state_file()).value_or(""));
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
    return file_bytes(std::filesystem::path(install_path()) / relative).value_or("");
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
