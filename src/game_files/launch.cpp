// launch_exe and run_winecfg: starting the game client's executables from the
// install directory and watching the game until it ends.
#include <filesystem>
#include <string>

#include "game_files/debug_render.hpp"
#include "game_files/launch_rules.hpp"
#include "game_files/path_metadata.hpp"
#include "platform/process_spawner.hpp"
#include "runtime/captured_failure.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"

namespace {

// Blocks for the whole life of the game, so it runs on a thread of its own
// and never holds one of the runtime's workers.
void monitor_launched_process(const ProcessSpawner& spawner, ChildProcess child, const std::string& exe_name) {
  // Yields either how the process ended or a text describing why waiting failed.
  const auto end = spawner.wait_for_exit(child);
  if (const auto* ended = std::get_if<ProcessEnd>(&end)) {
    print_stderr("Process " + exe_name + " exited with status: " + describe_process_end(*ended));
    return;
  }
  const std::string message = "Error monitoring process " + exe_name + ": " + std::get<std::string>(end);
  add_crash_breadcrumb(std::nullopt, message);
  print_stderr(message);
}

// Success depends only on the returned code exceeding shell_execute_success_threshold. Any other
// code is captured with its number.
Status launch_installer(const ProcessSpawner& spawner, const std::string& exe_name, const std::filesystem::path& path,
                        const std::filesystem::path& directory) {
  print_stderr("Game installer detected, requesting elevated privileges for: " + exe_name);
  print_stderr("Launching game installer " + path.string() + " with required elevation from directory " +
               directory.string());
  const ShellExecuteResult result = spawner.shell_execute_runas(path, directory);
  if (result > shell_execute_success_threshold) {
    print_stderr("Game installer " + exe_name + " launched successfully with elevation");
    return success();
  }
  return captured_failure("Failed to launch game installer " + exe_name +
                               " with required elevation (Error code: " + std::to_string(result) + ")");
}

Status launch_game(const ProcessSpawner& spawner, const std::string& exe_name, const std::filesystem::path& path,
                   const std::filesystem::path& directory) {
  // The creation flags depend on the executable's name.
  const SpawnRequest request{path, directory, creation_flags_for(exe_name)};
  print_stderr("Launching game executable " + path.string() + " from directory " + directory.string());
  const auto spawned = spawner.spawn(request);
  if (const auto* failure = std::get_if<SpawnFailure>(&spawned)) {
    std::string message = "Failed to launch " + exe_name + ": " + failure->description +
                          " (Error code: " + std::to_string(failure->code) +
                          ") - This may be due to insufficient permissions or antivirus interference";
    print_stderr(message);
    return captured_failure(std::move(message));
  }
  const ChildProcess child = std::get<ChildProcess>(spawned);
  // The spawner, child and name are copied into the thread, so monitoring outlives this call. If
  // no thread starts, the failure is only logged and the launch still reports success.
  if (!run_on_own_thread([spawner, child, exe_name] { monitor_launched_process(spawner, child, exe_name); })) {
    const std::string message = "Error monitoring process " + exe_name + ": no thread could be started";
    add_crash_breadcrumb(std::nullopt, message);
    print_stderr(message);
  }
  print_stderr("Successfully launched " + exe_name);
  return success();
}

}  // namespace

// Containment is checked on the name before it is joined to the install path, so a refused name
// never reaches the filesystem.
Status launch_exe(const std::string& install_path, const std::string& exe_name) {
  add_crash_breadcrumb("launch", "Launching executable: " + exe_name);
  if (!stays_inside_install_directory(exe_name)) {
    return captured_failure("Refused to launch " + debug_quote(exe_name) +
                                 ": the executable must be inside the install directory");
  }

  const std::filesystem::path path = std::filesystem::path(install_path) / exe_name;
  // A path whose metadata cannot be read is treated as not found.
  if (!path_metadata_readable(path)) return captured_failure("Executable not found at: " + path.string());

  // A root path has no parent; an empty parent is the current directory.
  if (!path.has_relative_path()) return fail("Could not determine working directory");
  const std::filesystem::path directory = path.parent_path();

  const ProcessSpawner spawner = current_process_spawner();
  // An installer goes through the elevated shell execution path and is not monitored. Any other
  // executable is spawned and watched.
  if (is_installer_name(exe_name)) return launch_installer(spawner, exe_name, path, directory);
  return launch_game(spawner, exe_name, path, directory);
}

// Always fails, whatever the argument.
Status run_winecfg(const std::string&) { return fail("Wine configuration is not available on Windows"); }
