/*
 * Starts the demo server through a shell script for the life of a DemoServer, stops it in the
 * destructor, and reads the files the server serves from its folder.
 */
#include "demo_server.hpp"

#include <cstdlib>
#include <stdexcept>

#include "file_bytes.hpp"

namespace {

// Runs the script with the port in DEMO_SERVER_PORT and with the script, action and folder on one
// command line, the script and folder single-quoted; returns std::system's status, where 0 means
// success.
int run_script(const std::string& action, const std::filesystem::path& dir) {
  const std::string command = std::string("DEMO_SERVER_PORT=") + E2E_DEMO_PORT + " '" + DEMO_SERVER_SCRIPT + "' " +
                              action + " '" + dir.string() + "'";
  return std::system(command.c_str());
}

}  // namespace

DemoServer::DemoServer() : dir_(DEMO_SERVER_DIR) {
  if (run_script("start", dir_) != 0)
    throw std::runtime_error("the demo server did not start on port " E2E_DEMO_PORT " (see " + dir_.string() +
                             "/nginx/error.log)");
}

DemoServer::~DemoServer() { run_script("stop", dir_); }

std::optional<std::string> DemoServer::served_file(const std::string& path) const {
  return file_bytes(dir_ / "www" / "files" / path);
}
