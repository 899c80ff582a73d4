// The demo game server (tools/demo-server) on the end-to-end tests' fixed
// port, for the life of one test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class DemoServer {
 public:
  // Starts the server with its files in one folder under the build folder,
  // so a server left running by an aborted test is stopped by the next start
  // instead of holding the port. Throws when it does not start.
  DemoServer();
  ~DemoServer();
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // The server_config.json that points every server type at this server.
  std::filesystem::path server_config() const { return dir_ / "server_config.json"; }
  // The bytes the server serves for a game file, by its manifest path.
  std::optional<std::string> served_file(const std::string& path) const;

 private:
  std::filesystem::path dir_;
};
