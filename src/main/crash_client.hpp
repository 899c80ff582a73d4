// A crash-report client speaking the Sentry protocol: builds events from a
// message and the scope, passes them through the before-send hook and hands
// them to the transport as envelopes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "main/crash_dsn.hpp"
#include "main/crash_event.hpp"
#include "main/crash_scope.hpp"
#include "main/crash_transport.hpp"

struct CrashClientOptions {
  CrashDsn dsn;
  std::string release;
  std::string environment;
  // Sees every event before it is sent; returning nothing drops it.
  std::function<std::optional<CrashEvent>(CrashEvent)> before_send;
};

class CrashClient {
 public:
  explicit CrashClient(CrashClientOptions options);

  CrashScope& scope() { return scope_; }
  // Queues the event and returns; the transport thread sends it.
  void capture_message(std::string_view message, CrashEventLevel level);
  bool flush(std::chrono::milliseconds timeout) { return transport_.flush(timeout); }
  bool close(std::chrono::milliseconds timeout) { return transport_.close(timeout); }

 private:
  const CrashClientOptions options_;
  CrashScope scope_;
  CrashTransport transport_;
};

// "Sentry sentry_version=7, sentry_client={name}/{version}, sentry_key={key}"
std::string crash_auth_header_value(const CrashDsn& dsn);
