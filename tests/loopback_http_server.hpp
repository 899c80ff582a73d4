// An HTTP server on 127.0.0.1 with an ephemeral port, for tests: a table of
// routes with a chosen status, content type and body framing, and a record
// of every request it received.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct LoopbackReply {
  enum class Framing {
    length,     // Content-Length, then the pieces
    chunked,    // no length: chunked transfer encoding
    cut_short,  // Content-Length one byte more than the pieces, then the connection closes
    endless,    // chunked, the pieces over and over until the client hangs up
  };
  int status = 200;
  std::optional<std::string> content_type;  // with a body but none, the server says "text/plain"
  std::vector<std::string> pieces;           // the body, written piece by piece
  Framing framing = Framing::length;
  // Runs before the server writes piece i, on the server's thread; lets a
  // test hold back a piece until the client has handled the previous one.
  std::function<void(std::size_t i)> before_piece;
  // Runs before the server answers at all, on the server's thread; lets a
  // test hold back the head.
  std::function<void()> before_head;

  static LoopbackReply body(std::string text, std::optional<std::string> content_type = std::nullopt, int status = 200) {
    LoopbackReply reply;
    reply.status = status;
    reply.content_type = std::move(content_type);
    if (!text.empty()) reply.pieces.push_back(std::move(text));
    return reply;
  }
  // A 200 answer whose body is `piece` over and over, for ever.
  static LoopbackReply endless(std::string piece) {
    LoopbackReply reply = body(std::move(piece), "application/json");
    reply.framing = Framing::endless;
    return reply;
  }
};

struct LoopbackRequest {
  std::string path;
  std::optional<std::string> user_agent;
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response);
    });
    // httplib gives up on a write after 5 s; on a loaded machine a client that
    // reads an endless body can stall longer than that between reads.
    server_.set_write_timeout(60, 0);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackHttpServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void route(const std::string& path, LoopbackReply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<LoopbackRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::string> requested_paths() const {
    std::vector<std::string> paths;
    for (const LoopbackRequest& request : requests()) paths.push_back(request.path);
    return paths;
  }

 private:
  void answer(const httplib::Request& request, httplib::Response& response) {
    LoopbackReply reply;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back({request.path, request.has_header("User-Agent")
                                             ? std::optional(request.get_header_value("User-Agent"))
                                             : std::nullopt});
      const auto found = routes_.find(request.path);
      if (found == routes_.end()) {
        response.status = 404;
        return;
      }
      reply = found->second;
    }
    if (reply.before_head) reply.before_head();
    response.status = reply.status;
    const std::string content_type = reply.content_type.value_or("text/plain");
    if (reply.content_type) response.set_header("Content-Type", content_type);
    if (reply.pieces.empty()) return;

    auto write_pieces = [reply](httplib::DataSink& sink) {
      for (std::size_t i = 0; i < reply.pieces.size(); ++i) {
        if (reply.before_piece) reply.before_piece(i);
        if (!sink.write(reply.pieces[i].data(), reply.pieces[i].size())) return false;
      }
      return true;
    };
    const std::size_t length =
        std::accumulate(reply.pieces.begin(), reply.pieces.end(), std::size_t{0},
                        [](std::size_t sum, const std::string& piece) { return sum + piece.size(); });
    switch (reply.framing) {
      case LoopbackReply::Framing::length:
        response.set_content_provider(length, content_type.c_str(), [write_pieces](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          return offset == 0 && write_pieces(sink);
        });
        break;
      case LoopbackReply::Framing::chunked:
        response.set_chunked_content_provider(content_type.c_str(), [write_pieces](std::size_t, httplib::DataSink& sink) {
          if (!write_pieces(sink)) return false;
          sink.done();
          return true;
        });
        break;
      case LoopbackReply::Framing::endless:
        // Without done() the server asks for more as long as the client reads.
        response.set_chunked_content_provider(content_type.c_str(), [write_pieces](std::size_t, httplib::DataSink& sink) {
          return write_pieces(sink);
        });
        break;
      case LoopbackReply::Framing::cut_short:
        response.set_content_provider(length + 1, content_type.c_str(), [write_pieces](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset == 0) write_pieces(sink);
          return false;  // closes the connection before the announced end
        });
        break;
    }
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, LoopbackReply> routes_;
  std::vector<LoopbackRequest> requests_;
};

// A loopback port on which nothing listens: connecting to it is refused.
inline std::uint16_t closed_loopback_port() {
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(socket_fd);
    throw std::runtime_error("cannot reserve a loopback port");
  }
  ::close(socket_fd);
  return ntohs(address.sin_port);
}
