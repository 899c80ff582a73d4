/*
 * Turns a CrashEvent into the protocol's event JSON and wraps that in a three-line envelope, and
 * supplies what the client fills events with: random ids, UTC timestamps and the calling thread's
 * stack, read through backtrace and dladdr. crash_envelope calls crash_event_json, which builds on
 * the breadcrumb and thread helpers, and all JSON goes out through dump.
 */
#include "main/crash_event.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "build_settings.hpp"

namespace {

using nlohmann::json;

const char* level_name(CrashEventLevel level) {
  switch (level) {
    case CrashEventLevel::debug: return "debug";
    case CrashEventLevel::info: return "info";
    case CrashEventLevel::warning: return "warning";
    case CrashEventLevel::error: return "error";
    case CrashEventLevel::fatal: return "fatal";
  }
  // Reached only for a value outside the five enumerators, which is then sent as "error".
  return "error";
}

std::string hex_address(std::uintptr_t address) {
  // Room for "0x", two hex digits per byte of the address and the terminating NUL, so snprintf
  // never truncates.
  char text[2 + 2 * sizeof address + 1];
  std::snprintf(text, sizeof text, "0x%jx", static_cast<std::uintmax_t>(address));
  return text;
}

std::string demangled(const char* symbol) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  // When demangling fails, as for a plain C symbol, the name is returned as dladdr gave it.
  return status == 0 && name ? name.get() : symbol;
}

json breadcrumb_json(const CrashBreadcrumb& breadcrumb) {
  json out = {{"timestamp", crash_timestamp(breadcrumb.timestamp)},
              {"type", "default"},
              {"level", "info"},
              {"message", breadcrumb.message}};
  if (breadcrumb.category) out["category"] = *breadcrumb.category;
  return out;
}

json thread_json(const CrashEvent& event) {
  json frames = json::array();
  for (const auto& frame : event.stack) {
    json entry = {{"instruction_addr", hex_address(frame.instruction_address)}};
    if (frame.image_address) entry["image_addr"] = hex_address(frame.image_address);
    if (!frame.package.empty()) entry["package"] = frame.package;
    if (!frame.function.empty()) entry["function"] = frame.function;
    frames.push_back(std::move(entry));
  }
  // Only the calling thread is reported, so the list always holds one thread, marked current.
  return {{"id", event.thread_id}, {"current", true}, {"stacktrace", {{"frames", std::move(frames)}}}};
}

// Messages are the program's own texts but may hold bytes from file names;
// invalid UTF-8 is replaced rather than failing the report.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::string new_crash_event_id() {
  // Seeded once per thread, so concurrent captures never share generator state; each id is two
  // 64-bit draws written as 16 zero-padded hex digits each, 32 in all.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  char text[33];
  std::snprintf(text, sizeof text, "%016jx%016jx", static_cast<std::uintmax_t>(generator()),
                static_cast<std::uintmax_t>(generator()));
  return text;
}

// noinline keeps this function's own frame at backtrace index 0, which the skip count relies on.
[[gnu::noinline]] std::vector<CrashStackFrame> capture_thread_stack(int skipped_frames) {
  constexpr int max_frames = 128;
  void* addresses[max_frames];
  // Example: with 10 addresses and skipped_frames 2, indices 9 down to 3 are kept, dropping index
  // 0 (this function) and its two nearest callers; past 128 frames the outermost are lost.
  int count = backtrace(addresses, max_frames);
  std::vector<CrashStackFrame> frames;
  // backtrace lists the innermost call first; the protocol wants it last.
  for (int i = count - 1; i > skipped_frames; --i) {
    CrashStackFrame frame;
    frame.instruction_address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    Dl_info info{};
    // When dladdr fails the frame keeps only its instruction address, with image address 0 and no
    // package or function.
    if (dladdr(addresses[i], &info)) {
      frame.image_address = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
      // Folders are left out: they may name the user.
      if (info.dli_fname) frame.package = std::filesystem::path(info.dli_fname).filename().string();
      if (info.dli_sname) frame.function = demangled(info.dli_sname);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

std::string crash_timestamp(CrashClock::time_point time) {
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  // Example: 1500 ms after the epoch gives second 1 and the fraction ".500".
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis % 1000));
  return text;
}

std::string crash_event_json(const CrashEvent& event) {
  json out = {{"event_id", event.event_id},
              {"timestamp", crash_timestamp(event.timestamp)},
              {"platform", "native"},
              {"level", level_name(event.level)},
              {"release", event.release},
              {"environment", event.environment},
              {"sdk", {{"name", crash_client_name}, {"version", build_settings::package_version}}}};
  // Message, tags and contexts are left out when absent or empty, while breadcrumbs are always
  // written, as an empty list if need be.
  if (event.message) out["message"] = {{"formatted", *event.message}};
  if (!event.tags.empty()) out["tags"] = event.tags;
  if (!event.contexts.empty()) out["contexts"] = event.contexts;
  json breadcrumbs = json::array();
  for (const auto& breadcrumb : event.breadcrumbs) breadcrumbs.push_back(breadcrumb_json(breadcrumb));
  out["breadcrumbs"] = {{"values", std::move(breadcrumbs)}};
  out["threads"] = {{"values", json::array({thread_json(event)})}};
  return dump(out);
}

std::string crash_envelope(const CrashEvent& event, std::string_view dsn, CrashClock::time_point sent_at) {
  std::string payload = crash_event_json(event);
  json header = {{"event_id", event.event_id}, {"dsn", dsn}, {"sent_at", crash_timestamp(sent_at)}};
  // The length is the byte size of the very payload string written below, so the item can be cut
  // out exactly.
  json item = {{"type", "event"}, {"length", payload.size()}};
  return dump(header) + '\n' + dump(item) + '\n' + payload + '\n';
}
