/*
 * Keeps the one process-wide client behind a mutex-guarded shared_ptr and wires it into the crash
 * sink, so messages and breadcrumbs from elsewhere reach it. Callers copy the pointer through
 * client(), so a client replaced or closed by another thread stays alive while they use it. Start,
 * replace and close exchange the pointer under the lock and close the old client outside it.
 */
#include "main/crash_reporting.hpp"

#include <memory>
#include <mutex>

#include "build_settings.hpp"
#include "main/crash_client.hpp"
#include "main/crash_filter.hpp"
#include "runtime/crash_sink.hpp"
#include "main/panic_hook.hpp"

namespace {

std::mutex client_mutex;
std::shared_ptr<CrashClient> current_client;

std::shared_ptr<CrashClient> client() {
  std::lock_guard lock(client_mutex);
  return current_client;
}

CrashEventLevel event_level(CrashLevel level) {
  // Every level other than fatal is sent as error.
  return level == CrashLevel::fatal ? CrashEventLevel::fatal : CrashEventLevel::error;
}

}  // namespace

const std::string& crash_release_name() {
  // Built on the first call; set_up_crash_reporting makes that call first.
  static const std::string name = std::string(build_settings::package_name) + "@" + build_settings::package_version;
  return name;
}

Status init_crash_reporting(std::string_view dsn) {
  if (dsn.empty()) {
    close_crash_reporting();
    return success();
  }
  auto parsed = parse_crash_dsn(dsn);
  if (!parsed) return fail(parsed.error());

  auto started = std::make_shared<CrashClient>(CrashClientOptions{
      .dsn = std::move(parsed).value(),
      .release = crash_release_name(),
      .environment = "production",
      .before_send = &filter_crash_event,
  });
  // Both callbacks hold the new client by shared_ptr, so it lives as long as the sink does.
  install_crash_sink({
      [started](std::string_view message, CrashLevel level) { started->capture_message(message, event_level(level)); },
      [started](std::optional<std::string_view> category, std::string_view message) {
        started->scope().add_breadcrumb(category, message);
      },
  });
  std::shared_ptr<CrashClient> previous;
  {
    std::lock_guard lock(client_mutex);
    previous = std::exchange(current_client, std::move(started));
  }
  // Closed after the lock is released, so waiting out the timeout never blocks client().
  if (previous) previous->close(crash_shutdown_timeout);
  return success();
}

bool crash_reporting_enabled() { return client() != nullptr; }

void configure_crash_scope() {
  auto enabled = client();
  if (!enabled) return;
  enabled->scope().set_tag("component", "launcher");
  enabled->scope().set_context("app_info", {{"name", build_settings::package_name},
                                            {"version", build_settings::package_version}});
}

Status set_up_crash_reporting(std::string_view dsn) {
  crash_release_name();
  if (auto started = init_crash_reporting(dsn); !started) return started;
  configure_crash_scope();
  add_crash_breadcrumb(std::nullopt, "Application started");
  install_panic_hook();
  return success();
}

bool flush_crash_reports(std::chrono::milliseconds timeout) {
  auto enabled = client();
  return !enabled || enabled->flush(timeout);
}

bool close_crash_reporting(std::chrono::milliseconds timeout) {
  std::shared_ptr<CrashClient> closing;
  {
    std::lock_guard lock(client_mutex);
    // Cleared before the sink is removed and the client closed, so reporting reads as off at once.
    closing = std::exchange(current_client, nullptr);
  }
  if (!closing) return true;
  remove_crash_sink();
  return closing->close(timeout);
}
