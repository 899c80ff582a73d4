/*
 * Tests read_text_file and the atomic write helpers against real temporary folders. Reads are
 * checked for their text, their OS error and their UTF-8 error. Writes are checked for replacing
 * the whole file and leaving only the target behind, and for reporting the OS error. They are also
 * checked for surviving a writer killed before its rename, for clearing temporary files left by
 * ended writers, and for giving concurrent readers and writers only whole versions. Forked
 * children act as the other processes, and ChildGuard ends a child that writes forever.
 */
#include "utils/file_io.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ended_process.hpp"
#include "file_bytes.hpp"
#include "temp_dir.hpp"
#include "utils/os_error.hpp"

namespace fs = std::filesystem;

namespace {

// Sorted, so comparisons with expected lists do not depend on directory iteration order;
// dot-prefixed temporary names are listed too.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Kills and reaps a forked child when the test leaves, also on a failed assertion.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  // SIGKILL cannot be caught, so the blocking waitpid that follows returns once the child is gone
  // and leaves no zombie.
  ~ChildGuard() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // Not copyable, so exactly one guard kills and reaps a given pid.
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;

 private:
  pid_t pid_;
};

}  // namespace

TEST(ReadTextFile, GivesBytesOrTheOsErrorOrTheUtf8Error) {
  TempDir dir;
  // The two-byte sequence and newline must come back unchanged; latin1 holds a lone 0xE9 byte,
  // which is not valid UTF-8.
  dir.write("text", "caf\xc3\xa9\n{\"a\":1}");
  dir.write("empty", "");
  dir.write("latin1", "caf\xe9");
  fs::create_directories(dir.path() / "folder" / "inside");
  struct Case {
    fs::path path;
    bool ok;
    std::string expected;  // the text, or the error
  };
  // Each failing path maps to one OS error: a missing name gives ENOENT, a directory gives EISDIR,
  // and a path through a regular file gives ENOTDIR.
  const Case cases[] = {
      {dir.path() / "text", true, "caf\xc3\xa9\n{\"a\":1}"},
      {dir.path() / "empty", true, ""},
      {dir.path() / "latin1", false, "stream did not contain valid UTF-8"},
      {dir.path() / "missing", false, os_error_text(ENOENT)},
      {dir.path() / "folder", false, os_error_text(EISDIR)},
      {dir.path() / "text" / "below", false, os_error_text(ENOTDIR)},
  };
  for (const auto& c : cases) {
    auto result = read_text_file(c.path);
    ASSERT_EQ(result.ok(), c.ok) << c.path;
    // Compares the value on success and the error text on failure, so one expected string serves
    // both kinds of case.
    EXPECT_EQ(c.ok ? result.value() : result.error(), c.expected) << c.path;
  }
}

TEST(WriteFileAtomically, ReplacesWholeFileAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::string content;
  };
  // The 5000-byte old file checks that a short write truncates instead of overwriting in place;
  // empty content checks that a zero-length file results.
  const Case cases[] = {
      {"new file", std::nullopt, "{\n  \"a\": 1\n}"},
      {"longer old file", std::string(5000, 'x'), "short"},
      {"empty content", "old", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path target = dir.path() / "state.json";
    if (c.before) dir.write(target.filename(), *c.before);
    // The result is false when the write succeeded; otherwise it carries the error that
    // os_error_text turns into text.
    EXPECT_FALSE(write_file_atomically(target, c.content)) << c.name;
    EXPECT_EQ(file_bytes(target), c.content) << c.name;
    // Only the target may remain, so any temporary file made along the way must have been renamed
    // or removed.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"}) << c.name;
  }
}

TEST(WriteFileAtomically, FailsWithTheOsErrorAndLeavesNoTrace) {
  TempDir dir;
  fs::create_directories(dir.path() / "taken" / "child");  // a directory where the file belongs
  dir.write("plain", "keep");           // a file where a folder belongs
  struct Case {
    fs::path target;
    int error_number;
  };
  // Each target fails at a different step: the name is a folder, a parent is a regular file, or
  // the parent folder does not exist.
  const Case cases[] = {
      {dir.path() / "taken", EISDIR},
      {dir.path() / "plain" / "state.json", ENOTDIR},
      {dir.path() / "missing" / "state.json", ENOENT},
  };
  for (const auto& c : cases) {
    auto error = write_file_atomically(c.target, "new");
    EXPECT_EQ(os_error_text(error), os_error_text(c.error_number)) << c.target;
  }
  // After all three failures the folder holds only what the test made, with no temporary file and
  // no created missing folder.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"plain", "taken"}));
  EXPECT_EQ(names_in(dir.path() / "taken"), std::vector<std::string>{"child"});
  EXPECT_EQ(file_bytes(dir.path() / "plain"), "keep");
}

// A writer killed after its temporary file is complete but before the rename
// leaves the old file as it was, and the next write still succeeds.
TEST(WriteFileAtomically, WriterKilledBeforeRenameLeavesOldFileIntact) {
  TempDir dir;
  const fs::path target = dir.path() / "download_state.json";
  const std::string old_content = "{\"install_path\":\"/games\",\"complete\":true}";
  // One mebibyte of 'n', so the leftover check below can tell the whole new content from a partial
  // one.
  const std::string new_content(1 << 20, 'n');
  dir.write(target.filename(), old_content);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only the open and write steps run before the child kills itself, so the rename never
    // happens; exit code 1 marks a failed step and 2 a kill that did not take.
    AtomicFileWriter writer(target);
    if (writer.open() || writer.write(new_content)) ::_exit(1);
    ::raise(SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Any ending other than SIGKILL means the child left through _exit(1) before its temporary file
  // was written.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed to write its temporary file";

  EXPECT_EQ(file_bytes(target), old_content);
  std::vector<std::string> leftovers;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path() != target) leftovers.push_back(*file_bytes(entry.path()));
  EXPECT_EQ(leftovers, std::vector<std::string>{new_content}) << "the temporary file held the whole new content";

  // This write must also remove the dead child's leftover, since the listing below expects the
  // target alone.
  EXPECT_FALSE(write_file_atomically(target, "after"));
  EXPECT_EQ(file_bytes(target), "after");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"download_state.json"}) << "the leftover was removed";
}

// Only this target's temporary files whose writer has ended go; a writer
// that still runs keeps its file, and other names are left alone.
TEST(WriteFileAtomically, RemovesTheTemporaryFilesOfEndedWritersOnly) {
  // The names below are a dot, the target name, .tmp-, a writer pid, a dash and a counter;
  // ended_process gives a pid that has exited, and the test's parent process is still alive.
  const std::string ended = std::to_string(ended_process());
  const std::string running = std::to_string(::getppid());

  TempDir dir;
  const fs::path target = dir.path() / "download_state.json";
  const std::vector<std::string> stale = {".download_state.json.tmp-" + ended + "-0",
                                          ".download_state.json.tmp-" + ended + "-17"};
  // Each kept name breaks one part of that form: a live pid, another target, a non-numeric
  // counter, an extra dash, or no leading dot.
  std::vector<std::string> kept = {
      ".download_state.json.tmp-" + running + "-3",  // its writer still runs
      ".server_config.json.tmp-" + ended + "-0",     // another file's
      ".download_state.json.tmp-" + ended + "-x",    // names no writer gives
      ".download_state.json.tmp--" + ended + "-0",
      "download_state.json.tmp-" + ended + "-0",
  };
  for (const auto& name : stale) dir.write(name, "partial");
  for (const auto& name : kept) dir.write(name, "partial");

  // Writing the target is what clears the stale names.
  EXPECT_FALSE(write_file_atomically(target, "new"));
  kept.push_back("download_state.json");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(dir.path()), kept);
}

// A reader running beside a writer in another process sees one whole version
// or the other, never a truncated or half-written file, up to the kill.
TEST(WriteFileAtomically, ConcurrentReaderNeverSeesPartialContent) {
  TempDir dir;
  const fs::path target = dir.path() / "server_config.json";
  // Two different sizes, so a truncated or mixed read would match neither string.
  const std::string first(256 * 1024, 'a');
  const std::string second(192 * 1024, 'b');
  dir.write(target.filename(), first);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child alternates the two contents forever and exits with 1 only when a write fails;
    // ChildGuard ends it.
    for (bool flip = false;; flip = !flip)
      if (write_file_atomically(target, flip ? first : second)) ::_exit(1);
  }
  {
    ChildGuard writer(child);
    // Keep reading until the writer has replaced the file many times over.
    int reads = 0, reads_of_second = 0;
    // At least 300 reads and 30 sightings of the second content ensure the reader saw the writer
    // replace the file, not just the initial version.
    while (reads < 300 || reads_of_second < 30) {
      auto content = file_bytes(target);
      ASSERT_TRUE(content == first || content == second) << "read " << (content ? content->size() : 0) << " bytes";
      ++reads;
      reads_of_second += content == second;
      // WNOHANG returns 0 while the child runs; any other result means it exited, which only a
      // failed write causes.
      ASSERT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the writer stopped on an error";
    }
  }
  // After the guard has killed the writer mid-cycle, the file still holds one whole version.
  auto last = file_bytes(target);
  EXPECT_TRUE(last == first || last == second);
}

TEST(WriteFileAtomically, ConcurrentWritersInOneProcessEachLandWhole) {
  TempDir dir;
  const fs::path target = dir.path() / "download_state.json";
  std::vector<std::string> contents;
  for (char c = 'a'; c < 'a' + 8; ++c) contents.emplace_back(64 * 1024, c);
  std::vector<std::thread> writers;
  for (const auto& content : contents)
    writers.emplace_back([&target, &content] {
      // Each of the eight threads writes its content 20 times, so all of them race on the same
      // target.
      for (int i = 0; i < 20; ++i) EXPECT_FALSE(write_file_atomically(target, content));
    });
  for (auto& writer : writers) writer.join();
  // The final file must equal one of the eight contents exactly, and no temporary file may remain.
  EXPECT_NE(std::find(contents.begin(), contents.end(), file_bytes(target)), contents.end());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"download_state.json"});
}
