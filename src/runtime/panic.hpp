// Panics: errors nobody is meant to handle. A panic is reported as a fatal
// crash report (main/panic_hook.hpp); on the main thread it ends the process
// with exit code 101, inside a command's task it ends only that task.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

struct PanicInfo {
  std::string file;
  std::uint_least32_t line = 0;
  std::uint_least32_t column = 0;
  std::string message;
};

// Where a panic is raised from, with its message.
PanicInfo panic_info_at(std::source_location where, std::string message);

// "panicked at {file}:{line}:{column}:\n{message}"
std::string describe_panic(const PanicInfo& info);

// Thrown by panic(); carries where it was raised.
class Panic : public std::exception {
 public:
  explicit Panic(PanicInfo info) : info_(std::move(info)) {}
  const char* what() const noexcept override { return info_.message.c_str(); }
  const PanicInfo& info() const { return info_; }

 private:
  PanicInfo info_;
};

[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());

// What a catch-all knows of an exception: a Panic says where it was raised;
// any other exception is placed at the catch site, with its what() text.
PanicInfo panic_info_of(std::exception_ptr error,
                        std::source_location catch_site = std::source_location::current());
