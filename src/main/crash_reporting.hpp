// The launcher's crash reporting: one process-wide client, set up at start-up
// from the build's DSN and reached through capture_crash_message and
// add_crash_breadcrumb. Without a DSN every operation does nothing.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "utils/result.hpp"

inline constexpr std::chrono::milliseconds crash_shutdown_timeout{2000};

// "{package name}@{package version}", computed once.
const std::string& crash_release_name();

// An empty DSN leaves reporting off. An invalid one is an error whose text
// never shows the DSN. A valid one starts the client and installs it as the
// crash sink. A client started before is closed.
Status init_crash_reporting(std::string_view dsn);
bool crash_reporting_enabled();

// Tags every report with the component and the app_info context.
// Does nothing while reporting is off.
void configure_crash_scope();

// Start-up's crash-report steps in their order: release name, client, scope
// (when enabled), the breadcrumb "Application started", the panic hook.
// Fails only for an invalid DSN, before the panic hook is installed.
Status set_up_crash_reporting(std::string_view dsn);

// True when everything captured so far has been sent (or reporting is off).
bool flush_crash_reports(std::chrono::milliseconds timeout = crash_shutdown_timeout);
// Sends what is queued for at most timeout, then stops the client; reporting
// is off afterwards. True when nothing was abandoned.
bool close_crash_reporting(std::chrono::milliseconds timeout = crash_shutdown_timeout);
