/*
 * Drops warning events whose message contains one of the expected texts and records that message
 * as a breadcrumb; every other event passes unchanged.
 */
#include "main/crash_filter.hpp"

#include <array>
#include <string_view>

#include "runtime/crash_sink.hpp"

namespace {

// Tried in this order; case-sensitive, anywhere in the message.
constexpr std::array<std::string_view, 7> expected_warnings = {
    "Hash mismatch during verification",
    "Hash mismatch during specific server verification",
    "Missing game file during verification",
    "Missing game file during specific server verification",
    "Failed to parse download state file",
    "Failed to read download state file",
    "Error monitoring process",
};

}  // namespace

std::optional<CrashEvent> filter_crash_event(CrashEvent event) {
  if (event.level != CrashEventLevel::warning || !event.message) return event;
  for (auto text : expected_warnings) {
    // A plain substring test: "Hash mismatch during specific server verification: x" misses the
    // first entry and matches the second.
    if (event.message->find(text) != std::string::npos) {
      add_crash_breadcrumb(std::nullopt, *event.message);
      return std::nullopt;
    }
  }
  return event;
}
