// The launcher's process entry. It reads no arguments and no environment of its own.
#include "build_settings.hpp"
#include "main/command_dispatcher.hpp"
#include "runtime/console.hpp"
#include "main/crash_reporting.hpp"
#include "main/startup.hpp"

int main() {
  // An invalid DSN fails before the panic hook exists, so it is printed here.
  if (Status crash = set_up_crash_reporting(build_settings::crash_report_dsn); !crash) {
    print_stderr("panicked while setting up crash reporting: " + crash.error());
    exit_now(101);
  }
  exit_now(run_launcher(dispatch_command));
}
