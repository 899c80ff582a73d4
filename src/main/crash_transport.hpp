// Sends crash-report envelopes from a thread of its own, so that capturing
// never waits on the network. The queue is bounded: when the endpoint is slow
// or gone, new envelopes are dropped rather than piling up; after a 429 they
// are dropped for as long as its Retry-After asks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CrashTransport {
 public:
  static constexpr std::size_t max_queued = 64;

  // Each envelope is POSTed to url with these extra header lines.
  CrashTransport(std::string url, std::vector<std::string> headers);
  ~CrashTransport();
  CrashTransport(const CrashTransport&) = delete;
  CrashTransport& operator=(const CrashTransport&) = delete;

  // False when the envelope was dropped (queue full, held back, or closed).
  bool send(std::string envelope);
  // Waits until every queued envelope has been sent, at most timeout.
  // False when some are still waiting or on the way.
  bool flush(std::chrono::milliseconds timeout);
  // Sends what is queued for at most timeout, then abandons the rest, also a
  // request in flight, and stops the thread. False when something was abandoned.
  bool close(std::chrono::milliseconds timeout);

 private:
  void run();
  // Sends one envelope; when the service answers "too many requests", how
  // long it wants no more.
  std::optional<std::chrono::seconds> post(const std::string& envelope);

  const std::string url_;
  const std::vector<std::string> headers_;
  void* multi_;  // CURLM*, woken by close() to abandon a hanging request

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  bool sending_ = false;
  bool closing_ = false;
  bool abandon_ = false;
  std::chrono::steady_clock::time_point retry_after_;
  std::thread thread_;
};
