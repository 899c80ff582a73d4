// Starting the game client's executables: the platform layer behind
// launch_exe. Production uses the Linux spawner; tests put a recording one in
// place with ScopedProcessSpawner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

// The Windows process-creation flag that keeps a console window from opening.
inline constexpr std::uint32_t create_no_window_flag = 0x08000000;

struct SpawnRequest {
  std::filesystem::path program;            // started with no arguments
  std::filesystem::path working_directory;  // empty: the launcher's own
  std::uint32_t creation_flags = 0;         // Windows flags; nothing on Linux opens a console
};

struct ChildProcess {
  int pid = 0;
};

struct SpawnFailure {
  std::string description;  // os_error_text form
  int code = 0;             // the system's error code, 0 when none
};

// How a child ended: its exit code, or the signal that killed it.
struct ProcessEnd {
  std::optional<std::uint32_t> exit_code;
  int signal = 0;
};

// Instance value of the elevated start, read as ShellExecuteW's: more than 32
// means the installer was started.
using ShellExecuteResult = std::intptr_t;
inline constexpr ShellExecuteResult shell_execute_success_threshold = 32;

struct ProcessSpawner {
  // Standard streams on the null device, a clean signal state, no other
  // inherited descriptors.
  std::function<std::variant<ChildProcess, SpawnFailure>(const SpawnRequest& request)> spawn;
  // Blocks until the child has ended and reaps it; the error is os_error_text.
  std::function<std::variant<ProcessEnd, std::string>(const ChildProcess& child)> wait_for_exit;
  // The "runas" start of an installer: returns once it has started or failed.
  std::function<ShellExecuteResult(const std::filesystem::path& file, const std::filesystem::path& directory)>
      shell_execute_runas;
};

ProcessSpawner linux_process_spawner();

// The Linux stand-in for "runas": with no helper (the launcher already runs
// as root) the file is started directly; otherwise through the helper (such
// as pkexec) as {helper, /usr/bin/env, --chdir=DIR, --, FILE}. No shell is
// involved either way. The child is reaped on a thread of its own.
ShellExecuteResult linux_shell_execute_runas(const std::filesystem::path& file, const std::filesystem::path& directory,
                                             const std::optional<std::string>& helper);

// Runs work on a detached thread of its own, for waits that last as long as
// a game; false when no thread could be made.
bool run_on_own_thread(std::function<void()> work);

// The spawner in use: the Linux one unless a ScopedProcessSpawner lives.
ProcessSpawner current_process_spawner();

class ScopedProcessSpawner {
 public:
  explicit ScopedProcessSpawner(ProcessSpawner spawner);
  ~ScopedProcessSpawner();
  ScopedProcessSpawner(const ScopedProcessSpawner&) = delete;
  ScopedProcessSpawner& operator=(const ScopedProcessSpawner&) = delete;

 private:
  std::optional<ProcessSpawner> previous_;
};
