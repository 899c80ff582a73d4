// The common ending of a step that fails because of the user's system: the
// text goes to the crash-report service at level error and is the error.
#pragma once

#include <string>

#include "runtime/crash_sink.hpp"
#include "utils/result.hpp"

inline Failure captured_failure(std::string text) {
  capture_crash_message(text, CrashLevel::error);
  return fail(std::move(text));
}
