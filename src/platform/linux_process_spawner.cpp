#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/process_spawner.hpp"
#include "runtime/console.hpp"
#include "utils/os_error.hpp"

namespace {

// The instance value reported for a started installer; any value above 32
// means success to the caller.
constexpr ShellExecuteResult installer_started = 42;
// pkexec's exit codes when the password prompt was dismissed or the user is
// not authorised.
constexpr int helper_dismissed = 126;
constexpr int helper_not_authorised = 127;

// ShellExecuteW's small error values for the errno of a failed start.
ShellExecuteResult shell_execute_error_for(int error_number) {
  switch (error_number) {
    case ENOENT:
      return 2;  // file not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;  // path not found
    case EACCES:
    case EPERM:
      return 5;  // access denied
    case ENOMEM:
      return 8;  // out of memory
    default:
      return 0;  // out of resources
  }
}

class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

struct Started {
  pid_t pid = -1;
  int error = 0;  // errno value when the start failed
};

// Starts argv[0] (looked up in PATH when search_path) with the null device
// as its standard streams, none of the launcher's other descriptors, an empty
// signal mask and every signal at its default disposition (a launcher that
// ignores SIGPIPE must not pass that on).
Started spawn_detached_streams(const std::vector<std::string>& arguments,
                               const std::filesystem::path& working_directory, bool search_path) {
  SpawnFileActions actions;
  int error = posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  if (error == 0 && !working_directory.empty())
    error = posix_spawn_file_actions_addchdir_np(actions.get(), working_directory.c_str());

  SpawnAttributes attributes;
  sigset_t no_signals;
  sigset_t all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  if (error == 0) error = posix_spawnattr_setsigmask(attributes.get(), &no_signals);
  if (error == 0) error = posix_spawnattr_setsigdefault(attributes.get(), &all_signals);
  if (error == 0) error = posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (error != 0) return {-1, error};

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  error = search_path ? posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ)
                      : posix_spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
  if (error != 0) return {-1, error};
  return {pid, 0};
}

// The child changes directory before it runs the program, so a relative
// program path would be looked up from the wrong place.
std::variant<std::filesystem::path, int> absolute_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return error.value();
  return absolute;
}

// Windows starts any file it is asked to, but files the launcher downloaded
// carry no execute permission here: the owner is given it before a start. A
// failure is left to the start, which then reports the system's error.
void allow_owner_to_execute(const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(program, error);
  if (error || !fs::is_regular_file(status) || (status.permissions() & fs::perms::owner_exec) != fs::perms::none)
    return;
  fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add, error);
}

std::variant<ProcessEnd, std::string> wait_for_child(const ChildProcess& child) {
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0) {
    if (errno != EINTR) return os_error_text(errno);
  }
  if (WIFSIGNALED(status)) return ProcessEnd{std::nullopt, WTERMSIG(status)};
  return ProcessEnd{static_cast<std::uint32_t>(WEXITSTATUS(status)), 0};
}

std::variant<ChildProcess, SpawnFailure> spawn_child(const SpawnRequest& request) {
  auto program = absolute_path(request.program);
  if (const int* error = std::get_if<int>(&program)) return SpawnFailure{os_error_text(*error), *error};
  allow_owner_to_execute(std::get<std::filesystem::path>(program));
  const auto started =
      spawn_detached_streams({std::get<std::filesystem::path>(program).string()}, request.working_directory, false);
  if (started.error != 0) return SpawnFailure{os_error_text(started.error), started.error};
  return ChildProcess{started.pid};
}

}  // namespace

ShellExecuteResult linux_shell_execute_runas(const std::filesystem::path& file, const std::filesystem::path& directory,
                                             const std::optional<std::string>& helper) {
  auto absolute_file = absolute_path(file);
  if (const int* error = std::get_if<int>(&absolute_file)) return shell_execute_error_for(*error);
  allow_owner_to_execute(std::get<std::filesystem::path>(absolute_file));
  const std::string file_text = std::get<std::filesystem::path>(absolute_file).string();

  if (!helper) {
    const auto started = spawn_detached_streams({file_text}, directory, false);
    if (started.error != 0) return shell_execute_error_for(started.error);
    const ChildProcess child{started.pid};
    // Like ShellExecuteW, the caller gets no handle: the child is reaped here.
    run_on_own_thread([child] { wait_for_child(child); });
    return installer_started;
  }

  // pkexec starts its program in a directory of its own choosing, so env
  // moves into the wanted one; "--" keeps a file name from being read as an
  // option of env.
  auto absolute_directory = absolute_path(directory.empty() ? std::filesystem::path(".") : directory);
  if (const int* error = std::get_if<int>(&absolute_directory)) return shell_execute_error_for(*error);
  const std::vector<std::string> arguments = {*helper, "/usr/bin/env",
                                              "--chdir=" + std::get<std::filesystem::path>(absolute_directory).string(),
                                              "--", file_text};
  const auto started = spawn_detached_streams(arguments, {}, true);
  if (started.error != 0) return shell_execute_error_for(started.error);
  const ChildProcess child{started.pid};
  // The prompt is answered after the helper has started, so a refusal shows
  // only in its exit code.
  run_on_own_thread([child, file_text] {
    const auto end = wait_for_child(child);
    const auto* ended = std::get_if<ProcessEnd>(&end);
    if (ended && ended->exit_code &&
        (*ended->exit_code == helper_dismissed || *ended->exit_code == helper_not_authorised))
      print_stderr("Elevation for game installer " + file_text + " was declined (helper exit code " +
                   std::to_string(*ended->exit_code) + ")");
  });
  return installer_started;
}

ProcessSpawner linux_process_spawner() {
  return {
      spawn_child,
      wait_for_child,
      [](const std::filesystem::path& file, const std::filesystem::path& directory) {
        const std::optional<std::string> helper =
            ::geteuid() == 0 ? std::nullopt : std::optional<std::string>("pkexec");
        return linux_shell_execute_runas(file, directory, helper);
      },
  };
}
