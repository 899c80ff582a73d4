#include "runtime/panic.hpp"

#include <cstdio>
#include <cstdlib>

#include "main/crash_reporting.hpp"
#include "runtime/crash_sink.hpp"

namespace {

constexpr int panic_exit_code = 101;

PanicInfo at(std::source_location where, std::string message) {
  return {where.file_name(), where.line(), where.column(), std::move(message)};
}

[[noreturn]] void report_and_exit() {
  auto error = std::current_exception();
  report_panic(error ? panic_info_of(error) : at(std::source_location::current(), "std::terminate called"));
  std::fflush(nullptr);
  std::_Exit(panic_exit_code);
}

}  // namespace

std::string describe_panic(const PanicInfo& info) {
  return "panicked at " + info.file + ":" + std::to_string(info.line) + ":" + std::to_string(info.column) + ":\n" +
         info.message;
}

void panic(std::string message, std::source_location where) { throw Panic(at(where, std::move(message))); }

PanicInfo panic_info_of(std::exception_ptr error, std::source_location catch_site) {
  try {
    std::rethrow_exception(error);
  } catch (const Panic& raised) {
    return raised.info();
  } catch (const std::exception& other) {
    return at(catch_site, other.what());
  } catch (...) {
    return at(catch_site, "unknown exception");
  }
}

void report_panic(const PanicInfo& info) {
  capture_crash_message("Application panic: " + describe_panic(info), CrashLevel::fatal);
  flush_crash_reports(crash_shutdown_timeout);
}

void install_panic_hook() { std::set_terminate(&report_and_exit); }
