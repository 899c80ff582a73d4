// One crash-report event as the client builds it, and its wire forms: the
// event JSON and the envelope that carries it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names this client in the auth header and in every event.
inline constexpr const char* crash_client_name = "tarvolin-launcher.crash";

enum class CrashEventLevel { debug, info, warning, error, fatal };

using CrashClock = std::chrono::system_clock;

// Always of type "default" and level info.
struct CrashBreadcrumb {
  CrashClock::time_point timestamp;
  std::optional<std::string> category;
  std::string message;
};

// What is known of one call without symbol files: enough to resolve it
// later against the build's debug information.
struct CrashStackFrame {
  std::uintptr_t instruction_address = 0;
  std::uintptr_t image_address = 0;  // load address of its executable or library; 0 when unknown
  std::string package;               // that file's name, without its folders
  std::string function;              // empty when the symbol is not exported
};

struct CrashEvent {
  std::string event_id;  // 32 lower-case hex digits
  CrashClock::time_point timestamp;
  CrashEventLevel level = CrashEventLevel::error;
  std::optional<std::string> message;
  std::string release;
  std::string environment;
  std::map<std::string, std::string> tags;
  std::map<std::string, std::map<std::string, std::string>> contexts;
  std::vector<CrashBreadcrumb> breadcrumbs;  // oldest first
  std::uint64_t thread_id = 0;
  std::vector<CrashStackFrame> stack;  // outermost call first
};

std::string new_crash_event_id();

// The calling thread's stack, without this function's frame and the
// skipped_frames callers next to it (the client's own).
std::vector<CrashStackFrame> capture_thread_stack(int skipped_frames);

// Dates as the protocol writes them: "2026-01-31T12:00:00.123Z".
std::string crash_timestamp(CrashClock::time_point time);

std::string crash_event_json(const CrashEvent& event);

// Envelope header, item header and event JSON, one line each.
std::string crash_envelope(const CrashEvent& event, std::string_view dsn, CrashClock::time_point sent_at);
