// Loopback stand-ins for the crash-report service: one that records every
// envelope it receives, and one that accepts connections but never answers.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

inline constexpr const char* test_public_key = "0123456789abcdef0123456789abcdef";

// DSN for a loopback port with project id 42, so envelopes arrive on /api/42/envelope/.
inline std::string test_dsn(int port) {
  return "http://" + std::string(test_public_key) + "@127.0.0.1:" + std::to_string(port) + "/42";
}

struct ReceivedEnvelope {
  std::string path;
  std::string content_type;
  std::string auth;
  std::string body;
};

// Envelope header, item header, event: one line each.
struct ParsedEnvelope {
  nlohmann::json header;
  nlohmann::json item;
  std::string payload;
  nlohmann::json event;
};

// Reads the first three lines of the body and parses the header, the item header and the event;
// nlohmann::json::parse throws if any of them is not JSON, and anything after the third line is
// ignored.
inline ParsedEnvelope parse_envelope(const std::string& body) {
  std::istringstream lines(body);
  std::string header, item, payload;
  std::getline(lines, header);
  std::getline(lines, item);
  std::getline(lines, payload);
  return {nlohmann::json::parse(header), nlohmann::json::parse(item), payload, nlohmann::json::parse(payload)};
}

class EnvelopeEndpoint {
 public:
  EnvelopeEndpoint() {
    // Every POST, whatever its path, is recorded under the mutex and answered with the status and
    // Retry-After last set through answer_with: 200 and no header by default.
    server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      received_.push_back({request.path, request.get_header_value("Content-Type"),
                           request.get_header_value("X-Sentry-Auth"), request.body});
      response.status = status_;
      if (!retry_after_.empty()) response.set_header("Retry-After", retry_after_);
      response.set_content("{}", "application/json");
    });
    // Binding to a free port before listening means dsn() is known as soon as the constructor
    // returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~EnvelopeEndpoint() {
    server_.stop();
    thread_.join();
  }

  std::string dsn() const { return test_dsn(port_); }
  // Affects only requests that arrive afterwards; an empty retry_after sends no Retry-After
  // header.
  void answer_with(int status, std::string retry_after) {
    std::lock_guard lock(mutex_);
    status_ = status;
    retry_after_ = std::move(retry_after);
  }
  // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
  // appending.
  std::vector<ReceivedEnvelope> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<ReceivedEnvelope> received_;
  int status_ = 200;
  std::string retry_after_;
};

// Listens, so connections succeed, but never accepts or answers.
class HangingEndpoint {
 public:
  // The zeroed address binds port 0 on loopback, so the system picks a free port, which
  // getsockname then reads back. With a backlog of 16, connections complete without accept ever
  // being called, and clients wait for a reply that never comes.
  HangingEndpoint() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket_, 16);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~HangingEndpoint() { ::close(socket_); }

  std::string dsn() const { return test_dsn(port_); }

 private:
  int socket_;
  int port_ = 0;
};
