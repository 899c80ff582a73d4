/*
 * Reports panics to the crash client at fatal level and makes std::terminate report and then exit
 * with 101.
 */
#include "main/panic_hook.hpp"

#include <cstdio>
#include <cstdlib>

#include "main/crash_reporting.hpp"
#include "runtime/crash_sink.hpp"

namespace {

constexpr int panic_exit_code = 101;

[[noreturn]] void report_and_exit() {
  auto error = std::current_exception();
  report_panic(error ? panic_info_of(error) : panic_info_at(std::source_location::current(), "std::terminate called"));
  // _Exit skips atexit handlers and destructors, so stdio buffers are flushed by hand first.
  std::fflush(nullptr);
  std::_Exit(panic_exit_code);
}

}  // namespace

void report_panic(const PanicInfo& info) {
  capture_crash_message("Application panic: " + describe_panic(info), CrashLevel::fatal);
  flush_crash_reports(crash_shutdown_timeout);
}

void install_panic_hook() { std::set_terminate(&report_and_exit); }
