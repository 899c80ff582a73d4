/*
 * Builds, throws and recovers panic locations. panic throws a Panic that carries its caller's
 * place, and panic_info_of rethrows a caught exception to read that place back.
 */
#include "runtime/panic.hpp"

std::string describe_panic(const PanicInfo& info) {
  return "panicked at " + info.file + ":" + std::to_string(info.line) + ":" + std::to_string(info.column) + ":\n" +
         info.message;
}

PanicInfo panic_info_at(std::source_location where, std::string message) {
  return {where.file_name(), where.line(), where.column(), std::move(message)};
}

void panic(std::string message, std::source_location where) { throw Panic(panic_info_at(where, std::move(message))); }

PanicInfo panic_info_of(std::exception_ptr error, std::source_location catch_site) {
  try {
    std::rethrow_exception(error);
  } catch (const Panic& raised) {
    return raised.info();
  } catch (const std::exception& other) {
    return panic_info_at(catch_site, other.what());
  } catch (...) {
    return panic_info_at(catch_site, "unknown exception");
  }
}
