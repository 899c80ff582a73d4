#include "main/crash_client.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include "build_settings.hpp"

std::string crash_auth_header_value(const CrashDsn& dsn) {
  std::string value = std::string("Sentry sentry_version=7, sentry_client=") + crash_client_name + "/" +
                      build_settings::package_version + ", sentry_key=" + dsn.public_key;
  if (!dsn.secret_key.empty()) value += ", sentry_secret=" + dsn.secret_key;
  return value;
}

CrashClient::CrashClient(CrashClientOptions options)
    : options_(std::move(options)),
      transport_(crash_envelope_url(options_.dsn), {"Content-Type: application/x-sentry-envelope",
                                                    "X-Sentry-Auth: " + crash_auth_header_value(options_.dsn)}) {}

// Not inlined, so that the frames left out of the stack are always the
// client's own two.
[[gnu::noinline]] void CrashClient::capture_message(std::string_view message, CrashEventLevel level) {
  CrashEvent event;
  event.event_id = new_crash_event_id();
  event.timestamp = CrashClock::now();
  event.level = level;
  event.message = std::string(message);
  event.release = options_.release;
  event.environment = options_.environment;
  event.thread_id = static_cast<std::uint64_t>(syscall(SYS_gettid));
  event.stack = capture_thread_stack(1);
  scope_.apply_to(event);

  // The hook may record breadcrumbs itself, so no scope lock is held here.
  if (options_.before_send) {
    auto kept = options_.before_send(std::move(event));
    if (!kept) return;
    event = std::move(*kept);
  }
  transport_.send(crash_envelope(event, options_.dsn.text, CrashClock::now()));
}
