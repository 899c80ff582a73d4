// The records that the installation subsystem passes around and stores.
// Field order is declaration order: it is also the order of written keys,
// of the positional (array) form the readers accept and of debug rendering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameFile {
  std::string path;  // relative to the install directory, as the manifest spells it
  std::uint64_t size = 0;
  std::string hash;  // lower-case hex SHA-256
  friend bool operator==(const GameFile&, const GameFile&) = default;
};

struct Manifest {
  std::vector<GameFile> files;
  std::string base_url;      // JSON key "baseUrl"
  std::string last_updated;  // JSON key "lastUpdated"
  friend bool operator==(const Manifest&, const Manifest&) = default;
};

struct DownloadState {
  std::string install_path;
  std::vector<std::string> completed_files;
  Manifest manifest;
  bool complete = false;
  std::string server_type;
  friend bool operator==(const DownloadState&, const DownloadState&) = default;
};

struct ServerInfo {
  std::string login_address;
  std::uint16_t login_port = 0;
  std::string manifest_url;
  friend bool operator==(const ServerInfo&, const ServerInfo&) = default;
};

struct ServerConfig {
  ServerInfo test;
  ServerInfo development;
  ServerInfo live;
  friend bool operator==(const ServerConfig&, const ServerConfig&) = default;
};

struct DownloadProgress {
  std::string file_name;
  std::uint64_t bytes_downloaded = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t current_file = 0;
  std::uint64_t total_files = 0;
};

struct VerifyProgress {
  std::string file_name;
  std::uint64_t current_file = 0;
  std::uint64_t total_files = 0;
};
