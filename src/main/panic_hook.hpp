// Reporting panics (runtime/panic.hpp) to the crash-report service.
#pragma once

#include "runtime/panic.hpp"

// The panic hook: captures "Application panic: " and the description at level
// fatal, then flushes the client for at most 2 seconds. Prints nothing.
void report_panic(const PanicInfo& info);

// From here on, std::terminate (an exception leaving a thread's function, or
// a direct call) reports the panic and ends the process with exit code 101.
void install_panic_hook();
