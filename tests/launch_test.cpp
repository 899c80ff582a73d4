/*
 * Tests launch_exe and its name rules in three layers: pure checks of installer detection, window
 * flags, install-directory containment and end descriptions; launch_exe against a RecordingSpawner
 * that records spawn and elevation requests and lets the test decide how each child ends; and
 * launch_exe against the real Linux spawner, which runs a fixture program copied under game names.
 * The fixture reads fixture_control.txt beside it and writes fixture_report.txt, which report()
 * parses into key/value lists. launch_exe returns before the child ends and a watcher prints the
 * end later, so every check on that output polls through eventually().
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "game_files/launch_rules.hpp"
#include "platform/process_spawner.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/async_runtime.hpp"
#include "runtime/crash_sink.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Appended to the message of a failed non-elevated launch, as
// AFileTheSystemCannotStartFailsWithTheSystemError expects.
constexpr const char* not_elevated_hint = " - This may be due to insufficient permissions or antivirus interference";

// Waits for something another thread or process does; the limit only keeps
// a broken build from hanging.
template <class Condition>
bool eventually(Condition condition) {
  // The deadline is fixed once, at the first call, so slow conditions share one 60-second budget
  // rather than restarting it on each poll.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    // Returning false lets the caller's EXPECT_TRUE report a failed wait instead of blocking the
    // suite.
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Takes a copy of the captured error lines on every call, so it can be polled while the watcher
// thread keeps printing; a line matches only when it is equal in full, not as a substring.
bool has_line(const ConsoleCapture& capture, const std::string& line) {
  const auto lines = capture.err();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What launch_exe asked of the platform, with a child whose end the test
// decides. The watcher keeps its own copy of wait_for_exit, so that part
// shares only reference-counted state.
struct RecordingSpawner {
  // Every SpawnRequest passed to the spawn callable, in call order; tests clear it between cases
  // so the checks cover only the latest launch.
  std::vector<SpawnRequest> spawns;
  // The (file, directory) pair of each elevation request, in call order.
  std::vector<std::pair<fs::path, fs::path>> elevated;
  // Returned by every elevation request; launch_exe treats 42 as success, and the tests set 5 and
  // 32 to see it refuse.
  ShellExecuteResult runas_result = 42;
  // One promise for every child spawned from this recorder: setting it once ends all of them with
  // the same value, because each wait reads one shared future. A promise takes a value only once,
  // so each test sets it at most once.
  std::shared_ptr<std::promise<std::variant<ProcessEnd, std::string>>> child_end =
      std::make_shared<std::promise<std::variant<ProcessEnd, std::string>>>();

  // Builds the spawn, wait and elevate callables. The spawn and elevate callables capture this, so
  // the recorder must outlive the spawner that holds them.
  ProcessSpawner spawner() {
    // get_future may be called only once per promise, so spawner() works once per recorder;
    // share() lets any number of waits call get().
    auto end = child_end->get_future().share();
    // Holding the promise too keeps a waiting watcher from seeing it broken.
    return {
        [this](const SpawnRequest& request) -> std::variant<ChildProcess, SpawnFailure> {
          spawns.push_back(request);
          // Nothing is started; every spawn returns the same ChildProcess.
          return ChildProcess{4242};
        },
        [end, promise = child_end](const ChildProcess&) { return end.get(); },
        [this](const fs::path& file, const fs::path& directory) {
          elevated.emplace_back(file, directory);
          return runas_result;
        },
    };
  }
};

// The expectations: only a name ending in "Setup.exe", with exact case, is an installer. A name
// gets create_no_window_flag only if it ends in lowercase ".exe" and does not contain lowercase
// "cmd.exe" or "powershell.exe". So "CMD.exe" gets the flag while "mycmd.exe" and "Pelrune.EXE" do
// not.
TEST(LaunchRules, InstallerAndWindowRulesAreCaseSensitiveSuffixAndSubstringTests) {
  struct Case {
    const char* name;
    bool installer;
    std::uint32_t flags;
  } cases[] = {
      {"Pelrune_Setup.exe", true, create_no_window_flag},
      {"Pelrune_setup.exe", false, create_no_window_flag},
      {"Setup.exe", true, create_no_window_flag},
      {"etup.exe", false, create_no_window_flag},
      {"Pelrune.exe", false, create_no_window_flag},
      {"Pelrune.EXE", false, 0},
      {"mycmd.exe", false, 0},
      {"tools/powershell.exe", false, 0},
      {"CMD.exe", false, create_no_window_flag},
      {"PowerShell.exe", false, create_no_window_flag},
      {"Pelrune", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_installer_name(c.name), c.installer) << c.name;
    EXPECT_EQ(creation_flags_for(c.name), c.flags) << c.name;
  }
}

// Only a ".." that is a whole path component and climbs above the root is refused; "..Pelrune.exe"
// and "..x" are ordinary names. "bin/.." names the install directory itself, not a file inside it.
// The explicit length 12 keeps the NUL, which a plain literal would cut off.
TEST(LaunchRules, NamesMustStayInsideTheInstallDirectory) {
  const std::pair<std::string, bool> cases[] = {
      {"Pelrune.exe", true},          {"bin/Pelrune.exe", true},   {"..Pelrune.exe", true},
      {"bin/..x/Pelrune.exe", true},  {"/usr/bin/true", false},     {"../Pelrune.exe", false},
      {"bin/../../Pelrune.exe", false}, {"bin/..", false},          {std::string("Pel\0rune.exe", 12), false},
  };
  for (const auto& [name, allowed] : cases) EXPECT_EQ(stays_inside_install_directory(name), allowed) << name;
}

// Codes up to 0x7fffffff print in decimal and codes with the high bit set print in hex. A
// signalled end has no exit code and prints the signal number with its name.
TEST(LaunchRules, ProcessEndShowsHighBitCodesInHexAndNamesSignals) {
  const std::pair<ProcessEnd, std::string> cases[] = {
      {{0u, 0}, "exit code: 0"},
      {{0x7fffffffu, 0}, "exit code: 2147483647"},
      {{0x80000000u, 0}, "exit code: 0x80000000"},
      {{0xc0000005u, 0}, "exit code: 0xc0000005"},
      {{std::nullopt, SIGKILL}, "signal: 9 (SIGKILL)"},
  };
  for (const auto& [end, text] : cases) EXPECT_EQ(describe_process_end(end), text);
}

class LaunchWithRecordingSpawner : public ::testing::Test {
 protected:
  fs::path install(const std::string& name) { return dir.write(name, "game"); }

  TempDir dir;
  RecordingSpawner recording;
  // Declared after recording, so the callables it holds capture an object that is already built,
  // and destroyed before it.
  ScopedProcessSpawner scoped{recording.spawner()};
  ConsoleCapture console;
  CrashRecorder crashes;
};

TEST_F(LaunchWithRecordingSpawner, EachNameTakesItsRoad) {
  struct Case {
    const char* name;
    bool elevated;
    std::uint32_t flags;
  } cases[] = {
      {"Pelrune_Setup.exe", true, 0},  {"Setup.exe", true, 0},        {"Pelrune_setup.exe", false, create_no_window_flag},
      {"Pelrune.exe", false, create_no_window_flag}, {"Pelrune.EXE", false, 0}, {"mycmd.exe", false, 0},
  };
  // Set before the loop, so each watcher finishes at once with code 0 and its line can be awaited
  // within the same case.
  recording.child_end->set_value(ProcessEnd{0u, 0});
  for (const Case& c : cases) {
    const fs::path path = install(c.name);
    recording.spawns.clear();
    recording.elevated.clear();
    // Every case reuses one install directory, so earlier files stay beside the current one.
    ASSERT_TRUE(launch_exe(dir.path().string(), c.name).ok()) << c.name;
    if (c.elevated) {
      // Installers go only to elevation, with the install directory as the working directory, and
      // never spawn.
      EXPECT_THAT(recording.elevated, ElementsAre(std::pair(path, dir.path()))) << c.name;
      EXPECT_THAT(recording.spawns, IsEmpty()) << c.name;
    } else {
      ASSERT_EQ(recording.spawns.size(), 1u) << c.name;
      EXPECT_EQ(recording.spawns[0].program, path);
      EXPECT_EQ(recording.spawns[0].working_directory, dir.path());
      EXPECT_EQ(recording.spawns[0].creation_flags, c.flags) << c.name;
      EXPECT_THAT(recording.elevated, IsEmpty()) << c.name;
      // The watcher prints the end on its own thread, so the line is awaited rather than checked
      // at once.
      EXPECT_TRUE(eventually([&] {
        return has_line(console, "Process " + std::string(c.name) + " exited with status: exit code: 0");
      })) << c.name;
    }
  }
}

// Both launch lines and the breadcrumb are already there while child_end is still unset, so
// launch_exe answers without waiting for the child. The working directory is the executable's
// folder, bin, not the install root.
TEST_F(LaunchWithRecordingSpawner, AnswersAtOnceAndReportsTheEndLater) {
  const fs::path path = install("bin/Pelrune.exe");

  ASSERT_TRUE(launch_exe(dir.path().string(), "bin/Pelrune.exe").ok());
  EXPECT_THAT(console.err(), ElementsAre("Launching game executable " + path.string() + " from directory " +
                                             (dir.path() / "bin").string(),
                                         "Successfully launched bin/Pelrune.exe"));
  EXPECT_THAT(crashes.breadcrumbs(), ElementsAre(RecordedBreadcrumb{"launch", "Launching executable: bin/Pelrune.exe"}));

  // A high-bit code prints in hex and, per the last check, is not captured as a crash.
  recording.child_end->set_value(ProcessEnd{0xc0000005u, 0});
  EXPECT_TRUE(eventually([&] {
    return has_line(console, "Process bin/Pelrune.exe exited with status: exit code: 0xc0000005");
  }));
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

TEST_F(LaunchWithRecordingSpawner, AFailedWaitIsPrintedAndLeftAsBreadcrumb) {
  install("Pelrune.exe");
  ASSERT_TRUE(launch_exe(dir.path().string(), "Pelrune.exe").ok());

  // The string side of the variant stands for a failed wait. It is printed under "Error monitoring
  // process" and left as a breadcrumb without a category.
  recording.child_end->set_value(std::string("No child processes (os error 10)"));
  const std::string message = "Error monitoring process Pelrune.exe: No child processes (os error 10)";
  EXPECT_TRUE(eventually([&] { return has_line(console, message); }));
  EXPECT_THAT(crashes.breadcrumbs().back(), (RecordedBreadcrumb{std::nullopt, message}));
}

TEST_F(LaunchWithRecordingSpawner, ElevatedStartReportsSuccessOrTheSmallErrorValue) {
  const fs::path path = install("Pelrune_Setup.exe");
  const std::vector<std::string> request_lines = {
      "Game installer detected, requesting elevated privileges for: Pelrune_Setup.exe",
      "Launching game installer " + path.string() + " with required elevation from directory " + dir.path().string()};

  // A successful elevation prints the two request lines and then one success line.
  ASSERT_TRUE(launch_exe(dir.path().string(), "Pelrune_Setup.exe").ok());
  auto expected = request_lines;
  expected.push_back("Game installer Pelrune_Setup.exe launched successfully with elevation");
  EXPECT_EQ(console.err(), expected);

  // Each declined result fails the call with its number in the message and captures it at error
  // level, but prints nothing after the request lines.
  for (ShellExecuteResult declined : {5, 32}) {
    recording.runas_result = declined;
    const std::string message = "Failed to launch game installer Pelrune_Setup.exe with required elevation (Error code: " +
                                std::to_string(declined) + ")";
    const Status status = launch_exe(dir.path().string(), "Pelrune_Setup.exe");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), message);
    EXPECT_EQ(crashes.captures().back(), (RecordedCapture{message, CrashLevel::error}));
    EXPECT_EQ(console.err().back(), request_lines.back());
  }
  // A failed elevation never falls back to an ordinary spawn.
  EXPECT_THAT(recording.spawns, IsEmpty());
}

// Each refusal returns its message. Every case except the root with an empty name also captures it
// as an error; that case returns without a capture.
TEST_F(LaunchWithRecordingSpawner, RefusesMissingFilesRootsAndNamesLeadingOut) {
  struct Case {
    std::string install_path;
    std::string exe_name;
    std::string error;
    bool captured;
  } cases[] = {
      {dir.path().string(), "Pelrune.exe", "Executable not found at: " + (dir.path() / "Pelrune.exe").string(), true},
      {"/", "", "Could not determine working directory", false},
      {dir.path().string(), "/bin/true", "Refused to launch \"/bin/true\": the executable must be inside the install directory", true},
      {(dir.path() / "bin").string(), "../game/Pelrune_Setup.exe",
       "Refused to launch \"../game/Pelrune_Setup.exe\": the executable must be inside the install directory", true},
      {dir.path().string(), std::string("Pelrune.exe\0.sh", 15),
       "Refused to launch \"Pelrune.exe\\0.sh\": the executable must be inside the install directory", true},
  };
  // The file the fourth case points at really exists, so its refusal comes from the name alone,
  // not from a missing file.
  install("game/Pelrune_Setup.exe");
  for (const Case& c : cases) {
    const auto captures_before = crashes.captures().size();
    const Status status = launch_exe(c.install_path, c.exe_name);
    ASSERT_FALSE(status.ok()) << c.exe_name;
    EXPECT_EQ(status.error(), c.error);
    const auto captures = crashes.captures();
    ASSERT_EQ(captures.size(), captures_before + (c.captured ? 1 : 0)) << c.exe_name;
    if (c.captured) {
      EXPECT_EQ(captures.back(), (RecordedCapture{c.error, CrashLevel::error}));
    }
  }
  // No refusal prints anything to the console.
  EXPECT_THAT(console.lines(), IsEmpty());
  EXPECT_THAT(recording.spawns, IsEmpty());
  EXPECT_THAT(recording.elevated, IsEmpty());
}

TEST(RunWinecfg, AlwaysRefuses) {
  ConsoleCapture console;
  // Fails with the same message for any path and prints nothing.
  EXPECT_EQ(run_winecfg("/any").error(), "Wine configuration is not available on Windows");
  EXPECT_THAT(console.lines(), IsEmpty());
}

// The real Linux spawner, with a stand-in game copied under the game's names.
class LaunchFixtureGame : public ::testing::Test {
 protected:
  // Copies the compiled fixture to the given place, creating its folders, and writes the control
  // text beside it, where the fixture reads it.
  fs::path install_game(const fs::path& relative, const std::string& control) {
    const fs::path path = dir.path() / relative;
    fs::create_directories(path.parent_path());
    fs::copy_file(LAUNCH_FIXTURE_PATH, path);
    dir.write(relative.parent_path() / "fixture_control.txt", control);
    return path;
  }

  // The stand-in's report, once written.
  std::map<std::string, std::vector<std::string>> report(const fs::path& folder) {
    // The fixture writes its report into the folder given here, which the tests pass as the
    // expected working directory.
    const fs::path file = folder / "fixture_report.txt";
    EXPECT_TRUE(eventually([&] { return fs::exists(file); }));
    std::map<std::string, std::vector<std::string>> values;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      // A line without '=' gives npos: the key becomes the whole line and, since npos + 1 wraps to
      // 0, the value does too.
      const auto equals = line.find('=');
      // Repeated keys keep every value, in file order.
      values[line.substr(0, equals)].push_back(line.substr(equals + 1));
    }
    return values;
  }

  TempDir dir;
  ConsoleCapture console;
  CrashRecorder crashes;
};

TEST_F(LaunchFixtureGame, StartsInItsFolderWithNullStreamsAndACleanSignalStateAndIsReaped) {
  // The control text makes the fixture exit with code 3 only after the "release" fifo is opened
  // for writing.
  install_game("Pelrune.exe", "exit=3\nrelease=release\n");
  ASSERT_EQ(::mkfifo((dir.path() / "release").c_str(), 0600), 0);
  // Descriptors and signal state of the launcher that must not reach the game.
  const int leaked = ::open("/dev/zero", O_RDONLY);
  // At least 3, so it is a descriptor beyond the standard streams and must not appear in the
  // child's list.
  ASSERT_GE(leaked, 3);
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);

  // The leaked descriptor, the ignored SIGPIPE and the blocked SIGUSR1 are all in place when the
  // child is started.
  ASSERT_TRUE(launch_exe(dir.path().string(), "Pelrune.exe").ok());
  ::close(leaked);

  // The game waits for the test before it ends, so the call answered first.
  const auto values = report(dir.path());
  // The report exists while no exit line has been printed, so launch_exe returned while the child
  // was still running.
  EXPECT_FALSE(has_line(console, "Process Pelrune.exe exited with status: exit code: 3"));
  EXPECT_EQ(values.at("cwd"), std::vector<std::string>{dir.path().string()});
  // The child's three standard streams must all point at /dev/null, and no other descriptor may be
  // open.
  for (const char* stream : {"fd0", "fd1", "fd2"}) EXPECT_EQ(values.at(stream)[0], "/dev/null") << stream;
  EXPECT_EQ(values.at("fds")[0], "0,1,2");
  EXPECT_EQ(values.at("sigblk")[0], "0000000000000000");
  // glibc leaves its two internal real-time signals ignored; no standard one
  // may be.
  EXPECT_EQ(std::stoull(values.at("sigign")[0], nullptr, 16) & 0x7fffffffu, 0u);
  EXPECT_EQ(values.at("arg"), std::vector<std::string>{(dir.path() / "Pelrune.exe").string()});

  ::close(::open((dir.path() / "release").c_str(), O_WRONLY));
  EXPECT_TRUE(eventually([&] { return has_line(console, "Process Pelrune.exe exited with status: exit code: 3"); }));
  const pid_t pid = std::stoi(values.at("pid")[0]);
  // ECHILD shows the launcher has already reaped the child, so no zombie is left.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

TEST_F(LaunchFixtureGame, RunningGamesLeaveTheRuntimesWorkersFree) {
  install_game("Pelrune.exe", "release=release\n");
  ASSERT_EQ(::mkfifo((dir.path() / "release").c_str(), 0600), 0);
  // More games than the runtime has workers, all still running.
  const unsigned games = 2 * std::thread::hardware_concurrency() + 9;
  for (unsigned i = 0; i < games; ++i) ASSERT_TRUE(launch_exe(dir.path().string(), "Pelrune.exe").ok());

  std::promise<void> ran;
  spawn_task([&ran] { ran.set_value(); });
  // The task must run while every game is still alive, which it could not do if each waiting
  // watcher held a worker.
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);

  // Opened for reading and writing, the fifo releases every game, also those
  // that reach it later.
  const int release = ::open((dir.path() / "release").c_str(), O_RDWR);
  EXPECT_TRUE(eventually([&] {
    const auto lines = console.err();
    // Every game must report its own end: an exact count, not just one line.
    return std::count(lines.begin(), lines.end(), "Process Pelrune.exe exited with status: exit code: 0") ==
           static_cast<long>(games);
  }));
  ::close(release);
}

TEST_F(LaunchFixtureGame, RelativeInstallPathAndSubfolderGiveTheSubfolderAsWorkingDirectory) {
  install_game("game/bin/Pelrune.exe", "exit=0\n");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  // The deleter restores the earlier current directory when the test returns, also after a failed
  // ASSERT.
  const std::shared_ptr<void> restore(nullptr, [&](void*) { fs::current_path(previous); });

  // "game" resolves against the current directory set above, and the working directory becomes the
  // executable's subfolder under it.
  ASSERT_TRUE(launch_exe("game", "bin/Pelrune.exe").ok());
  EXPECT_EQ(report(dir.path() / "game/bin").at("cwd")[0], (dir.path() / "game/bin").string());
  EXPECT_TRUE(eventually([&] { return has_line(console, "Process bin/Pelrune.exe exited with status: exit code: 0"); }));
}

TEST_F(LaunchFixtureGame, MuchOutputDoesNotBlockAndASignalledEndIsNamed) {
  // The fixture writes 10485760 bytes of output and then ends with signal 15. Output goes to
  // /dev/null, so no unread pipe can block it.
  install_game("Pelrune.exe", "output=10485760\nsignal=15\n");

  ASSERT_TRUE(launch_exe(dir.path().string(), "Pelrune.exe").ok());
  EXPECT_EQ(report(dir.path()).at("written")[0], "10485760");
  EXPECT_TRUE(eventually([&] { return has_line(console, "Process Pelrune.exe exited with status: signal: 15 (SIGTERM)"); }));
}

TEST_F(LaunchFixtureGame, ADownloadedFileWithoutExecutePermissionIsGivenItAndStarts) {
  const fs::path path = install_game("Pelrune.exe", "exit=0\n");
  // The copy loses every execute bit, as a file fresh from a download would.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  ASSERT_TRUE(launch_exe(dir.path().string(), "Pelrune.exe").ok());
  EXPECT_EQ(report(dir.path()).at("cwd")[0], dir.path().string());
  // Only the owner's execute bit is added; the group and others bits stay as they were.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                                                fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(eventually([&] { return has_line(console, "Process Pelrune.exe exited with status: exit code: 0"); }));
}

TEST_F(LaunchFixtureGame, AFileTheSystemCannotStartFailsWithTheSystemError) {
  // Text, not a program, so the system refuses to run it.
  dir.write("Pelrune.exe", "not a program");
  // The system's message and its number appear once in text and once as the error code, followed
  // by the hint.
  const std::string message = "Failed to launch Pelrune.exe: Exec format error (os error 8) (Error code: 8)" +
                              std::string(not_elevated_hint);

  const Status status = launch_exe(dir.path().string(), "Pelrune.exe");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), message);
  EXPECT_EQ(console.err().back(), message);
  // The failure is returned, printed and captured once at error level.
  EXPECT_THAT(crashes.captures(), ElementsAre(RecordedCapture{message, CrashLevel::error}));
}

TEST_F(LaunchFixtureGame, ElevatedStartAsRootRunsTheInstallerInItsFolder) {
  const fs::path path = install_game("setup/Pelrune_Setup.exe", "");

  // With no helper the installer is run directly. A result above shell_execute_success_threshold
  // counts as success.
  EXPECT_GT(linux_shell_execute_runas(path, path.parent_path(), std::nullopt), shell_execute_success_threshold);
  EXPECT_EQ(report(path.parent_path()).at("cwd")[0], path.parent_path().string());
}

TEST_F(LaunchFixtureGame, ElevatedStartThroughAHelperPassesAnArgumentVector) {
  // The stand-in plays the helper and reports the arguments it was given.
  const fs::path helper = install_game("helper/pkexec", "exit=126\n");
  const fs::path installer = dir.write("game dir/Pelrune_Setup.exe", "installer");
  ASSERT_EQ(fs::status(installer).permissions() & fs::perms::owner_exec, fs::perms::none);

  EXPECT_GT(linux_shell_execute_runas(installer, installer.parent_path(), helper.string()),
            shell_execute_success_threshold);
  // The helper gets each part as its own argument, so the space in "game dir" stays within one
  // argument rather than being split by a shell.
  EXPECT_EQ(report(helper.parent_path()).at("arg"),
            (std::vector<std::string>{helper.string(), "/usr/bin/env", "--chdir=" + installer.parent_path().string(),
                                      "--", installer.string()}));
  // The helper's program runs the installer, so it must be executable.
  EXPECT_NE(fs::status(installer).permissions() & fs::perms::owner_exec, fs::perms::none);
  // A dismissed prompt shows only in the helper's exit code.
  EXPECT_TRUE(eventually([&] {
    return has_line(console, "Elevation for game installer " + installer.string() +
                                 " was declined (helper exit code 126)");
  }));

  // A helper path that does not exist gives 2, which is not above the success threshold.
  EXPECT_EQ(linux_shell_execute_runas(installer, installer.parent_path(), (dir.path() / "no-helper").string()), 2);
}

}  // namespace
