/*
 * Runs check_files_in_order and check_files_in_parallel through the same parameterized tests. They
 * compare the mismatch list, stderr lines, crash breadcrumbs and captures, and verify-progress
 * events. Each Run entry records how the two runs differ: the phrase used in breadcrumbs and
 * captures, and whether results keep manifest order. SetUp and TearDown clear the shared
 * verification_cancelled flag, so a test that sets it cannot leak into the next. Two further tests
 * compare the parallel run with the sequential one on a large generated install and check
 * exclude_user_config_files.
 */
#include "game_files/verification_runs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tbb/info.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <numeric>
#include <thread>

#include "event_log.hpp"
#include "utils/sha256.hpp"
#include "game_files/verification.hpp"
#include "game_files/verification_flag.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "temp_dir.hpp"
#include "utils/file_descriptor.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

// Files holding "abc" are expected to match abc_hash, and a file holding "abd" is expected to
// report abd_hash as the digest it got.
const std::string abc_hash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string abd_hash = "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9";
// The same digest in uppercase is expected to be reported as a mismatch, so the comparison is
// case-sensitive.
const std::string abc_hash_upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// Returns pointers into files, so the vector must outlive the result and must not grow while the
// result is in use.
std::vector<const GameFile*> all_of(const std::vector<GameFile>& files) {
  std::vector<const GameFile*> entries;
  for (const auto& file : files) entries.push_back(&file);
  return entries;
}

// Collects each event's current_file value so that position sets and orders can be compared.
std::vector<std::uint64_t> positions(const std::vector<RecordedEvent>& events) {
  std::vector<std::uint64_t> values;
  for (const auto& event : events) values.push_back(event.payload["current_file"].get<std::uint64_t>());
  return values;
}

// check takes the install root, the selected entries and the event window. It returns nullopt when
// cancelled.
struct Run {
  const char* name;
  std::optional<MismatchList> (*check)(const std::filesystem::path&, const std::vector<const GameFile*>&,
                                       const Window&);
  const char* reported_as;
  bool keeps_manifest_order;
};

// Lets gtest print the run's name instead of raw bytes when a parameterized test fails.
void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

const Run runs[] = {
    {"InOrder", &check_files_in_order, "verification", true},
    {"InParallel", &check_files_in_parallel, "specific server verification", false},
};

class VerificationRun : public ::testing::TestWithParam<Run> {
 protected:
  void SetUp() override { verification_cancelled = false; }
  void TearDown() override { verification_cancelled = false; }
};

INSTANTIATE_TEST_SUITE_P(Both, VerificationRun, ::testing::ValuesIn(runs),
                         [](const auto& info) { return std::string(info.param.name); });

// The install of the fixture: one entry per way a file can be judged.
struct FixtureInstall {
  // root must be declared before install, because install's initializer reads root.path(). The
  // install folder itself is created by the first root.write.
  TempDir root;
  std::filesystem::path install = root.path() / "install";
  // different.pak appears twice to show that a duplicate entry is checked and reported each time.
  // sub/wrong_size.pak declares size 999 but holds "abc" and is not expected in the list, so the
  // verdict rests on the digest.
  std::vector<GameFile> files = {
      {"good.pak", 3, abc_hash},
      {"missing.pak", 3, abc_hash},
      {"different.pak", 3, abc_hash},
      {"upper.pak", 3, abc_hash_upper},
      {"sub/wrong_size.pak", 999, abc_hash},
      {"folder", 3, abc_hash},
      {"fifo.pak", 3, abc_hash},  // no writer: a read would wait for ever
      {"zero.pak", 3, abc_hash},  // a link to /dev/zero: a read would never end
      {"different.pak", 3, abc_hash},
      {"../outside.pak", 3, abc_hash},  // would match if it were read
  };
  // outside.pak is written one level above install with matching content. Its only expected
  // verdict is the refusal, so the path check must come before any read.
  FixtureInstall() {
    root.write("install/good.pak", "abc");
    root.write("install/different.pak", "abd");
    root.write("install/upper.pak", "abc");
    root.write("install/sub/wrong_size.pak", "abc");
    std::filesystem::create_directories(install / "folder");
    if (::mkfifo((install / "fifo.pak").c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    std::filesystem::create_symlink("/dev/zero", install / "zero.pak");
    root.write("outside.pak", "abc");
  }
};

TEST_P(VerificationRun, ListsMissingUnreadableSpecialDifferentAndRefusedEntries) {
  FixtureInstall fixture;
  ConsoleCapture console;
  CrashRecorder crashes;
  EventLog log;

  auto result = GetParam().check(fixture.install, all_of(fixture.files), log.window());

  ASSERT_TRUE(result.has_value());
  // good.pak and sub/wrong_size.pak are absent because both hold content matching abc_hash.
  const std::vector<std::string> expected = {"missing.pak", "different.pak", "upper.pak",    "folder",
                                             "fifo.pak",    "zero.pak",      "different.pak", "../outside.pak"};
  if (GetParam().keeps_manifest_order)
    EXPECT_THAT(*result, ElementsAreArray(expected));
  else
    EXPECT_THAT(*result, UnorderedElementsAreArray(expected));

  const std::string run = GetParam().reported_as;
  std::vector<std::string> expected_err;
  // Every entry, the refused one included, is expected to print a "Verifying file" line. That
  // gives 10 such lines plus 8 verdict lines.
  for (const auto& file : fixture.files) expected_err.push_back("Verifying file: " + file.path);
  const std::string different = " (expected: " + abc_hash + ", got: " + abd_hash + ")";
  const std::string upper = " (expected: " + abc_hash_upper + ", got: " + abc_hash + ")";
  for (const std::string& line : std::vector<std::string>{
           "Missing file: missing.pak", "Hash mismatch for file: different.pak" + different,
        "Hash mismatch for file: upper.pak" + upper, "Error reading file folder: not a regular file",
        "Error reading file fifo.pak: not a regular file", "Error reading file zero.pak: not a regular file",
        "Hash mismatch for file: different.pak" + different,
        "Refusing file path outside the install directory: ../outside.pak"})
    expected_err.push_back(line);
  // Compared without order, since the parallel run interleaves its lines.
  EXPECT_THAT(console.err(), UnorderedElementsAreArray(expected_err));
  EXPECT_THAT(console.out(), ElementsAre());

  // Only missing files and hash mismatches become breadcrumbs, with no category. The three special
  // files become error-level captures instead, and the refused path produces neither.
  const std::vector<RecordedBreadcrumb> breadcrumbs = {
      {std::nullopt, "Missing game file during " + run + ": missing.pak"},
      {std::nullopt, "Hash mismatch during " + run + " for file: different.pak" + different},
      {std::nullopt, "Hash mismatch during " + run + " for file: upper.pak" + upper},
      {std::nullopt, "Hash mismatch during " + run + " for file: different.pak" + different},
  };
  EXPECT_THAT(crashes.breadcrumbs(), UnorderedElementsAreArray(breadcrumbs));
  std::vector<RecordedCapture> captures;
  for (const char* path : {"folder", "fifo.pak", "zero.pak"})
    captures.push_back({"Error reading file during " + run + " " + path + ": not a regular file", CrashLevel::error});
  EXPECT_THAT(crashes.captures(), UnorderedElementsAreArray(captures));

  // There is one event per entry. Its current_file values run from 1 to 10, each exactly once,
  // even in the parallel run.
  auto events = log.events();
  ASSERT_EQ(events.size(), fixture.files.size());
  std::vector<std::uint64_t> one_to_n(fixture.files.size());
  std::iota(one_to_n.begin(), one_to_n.end(), 1);
  EXPECT_THAT(positions(events), UnorderedElementsAreArray(one_to_n));
  for (const auto& event : events) {
    EXPECT_EQ(event.name, "verify-progress");
    EXPECT_EQ(event.payload["total_files"], fixture.files.size());
  }
  // The ordered run also emits positions in sequence, each naming the manifest entry at that
  // index.
  if (GetParam().keeps_manifest_order) {
    EXPECT_THAT(positions(events), ElementsAreArray(one_to_n));
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].payload["file_name"], fixture.files[i].path);
  }
}

TEST_P(VerificationRun, NothingSelectedGivesAnEmptyListAndNoEvent) {
  TempDir dir;
  EventLog log;
  auto result = GetParam().check(dir.path(), {}, log.window());
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->empty());
  EXPECT_TRUE(log.events().empty());
}

// With the flag already set, neither run emits an event or prints a line before returning nullopt.
TEST_P(VerificationRun, AFlagAlreadySetStopsBeforeTheFirstFile) {
  FixtureInstall fixture;
  ConsoleCapture console;
  EventLog log;
  verification_cancelled = true;
  EXPECT_EQ(GetParam().check(fixture.install, all_of(fixture.files), log.window()), std::nullopt);
  EXPECT_TRUE(log.events().empty());
  EXPECT_THAT(console.err(), ElementsAre());
}

// The sink sets the flag when the event for position 2 arrives. In the ordered run that event has
// already gone out for missing1, so the run stops before checking missing1, after two events.
TEST_P(VerificationRun, ACancelFromTheProgressSinkStartsNoFurtherFileAndDropsTheList) {
  TempDir dir;
  std::vector<GameFile> files;
  for (int i = 0; i < 500; ++i) files.push_back({"missing" + std::to_string(i), 0, abc_hash});
  CrashRecorder crashes;
  ConsoleCapture console;
  EventLog log([](const RecordedEvent& event) {
    if (event.payload["current_file"] == 2) verification_cancelled = true;
  });

  EXPECT_EQ(GetParam().check(dir.path(), all_of(files), log.window()), std::nullopt);

  // Seeing the flag still set afterwards shows that the run reads it but never resets it.
  EXPECT_TRUE(verification_cancelled.load());  // the run reads the flag, never clears it
  const auto started = log.events().size();
  if (GetParam().keeps_manifest_order) {
    EXPECT_EQ(started, 2u);
    EXPECT_THAT(console.out(), ElementsAre("Verification cancelled before checking file: missing1"));
  } else {
    // Only files that had passed their flag test when it was set can still start.
    EXPECT_LE(started, 2u + static_cast<std::size_t>(tbb::info::default_concurrency()));
  }
  // Each started file prints one "Verifying" line, and each missing file found adds one "Missing"
  // line plus one breadcrumb. So the stderr count equals the started count plus the breadcrumb
  // count.
  EXPECT_EQ(console.err().size(), started + crashes.breadcrumbs().size());  // "Verifying" and "Missing" lines only
}

// A write lease on the file holds the verification's open until the lease is
// given up; the flag is set while the open waits, so after the check that
// precedes the file and before its digest is done.
TEST_P(VerificationRun, ACancelWhileAFileIsBeingReadEndsTheRun) {
  // The holder thread polls until the lease is no longer held as a write lease, which happens once
  // the run's open breaks it. It then sets the flag and releases the lease, so the open completes
  // with the flag already set. The 60-second limit keeps the thread from spinning for ever if no
  // open arrives.
  TempDir dir;
  std::vector<GameFile> files = {{"held.pak", 3, abc_hash}};
  const std::filesystem::path held = dir.write("held.pak", "abc");
  // The lease's break is seen by polling; its signal must not end the test.
  const auto previous_handler = std::signal(SIGIO, SIG_IGN);
  FileDescriptor lease(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::fcntl(lease.get(), F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
  std::thread holder([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::fcntl(lease.get(), F_GETLEASE) == F_WRLCK && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    verification_cancelled = true;
    ::fcntl(lease.get(), F_SETLEASE, F_UNLCK);
  });
  ConsoleCapture console;
  EventLog log;
  auto result = GetParam().check(dir.path(), all_of(files), log.window());
  // The thread is joined before the handler is restored, so a late lease-break signal is still
  // ignored.
  holder.join();
  std::signal(SIGIO, previous_handler);

  EXPECT_EQ(result, std::nullopt);
  EXPECT_TRUE(verification_cancelled.load());
  if (GetParam().keeps_manifest_order) {
    EXPECT_THAT(console.out(), ElementsAre("Verification cancelled during hash calculation for: held.pak"));
  }
}

// Of 2000 files, those with i % 7 == 3 are never written, giving 286 missing files. Those with i %
// 5 == 1 keep abc_hash, which no single-letter content matches, giving 400 forced mismatches. 57
// files fall in both groups, so the sequential run finds 629 entries. That clears the bound of 500
// checked below. All other entries carry their file's real digest with declared size 0, and they
// must pass.
TEST(ParallelVerification, FindsWhatTheSequentialOneFindsOnManyFiles) {
  verification_cancelled = false;
  TempDir dir;
  std::vector<GameFile> files;
  for (int i = 0; i < 2000; ++i) {
    const std::string path = "data/" + std::to_string(i % 17) + "/file" + std::to_string(i);
    if (i % 7 != 3) dir.write(path, std::string(static_cast<std::size_t>(i * 37 % 5000), static_cast<char>('a' + i % 26)));
    std::string hash = abc_hash;
    if (i % 5 != 1) {
      if (auto digest = sha256_file_hex(dir.path() / path)) hash = digest.value();
    }
    files.push_back({path, 0, hash});
  }
  ConsoleCapture console;  // keeps 4,000 lines off the test output
  EventLog sequential_log, parallel_log;

  auto sequential = check_files_in_order(dir.path(), all_of(files), sequential_log.window());
  auto parallel = check_files_in_parallel(dir.path(), all_of(files), parallel_log.window());

  ASSERT_TRUE(sequential && parallel);
  EXPECT_GT(sequential->size(), 500u);
  // The parallel run must find the same set, in any order, and report each position exactly once.
  EXPECT_THAT(*parallel, UnorderedElementsAreArray(*sequential));
  std::vector<std::uint64_t> one_to_n(files.size());
  std::iota(one_to_n.begin(), one_to_n.end(), 1);
  EXPECT_THAT(positions(parallel_log.events()), UnorderedElementsAreArray(one_to_n));
}

// Only entries exactly named user.cfg or the other config name are dropped. Case changes, a
// leading "./", a subfolder or a trailing space keep an entry. Both copies of the duplicate are
// dropped, and the survivors keep manifest order.
TEST(ExcludeUserConfigFiles, DropsOnlyTheTwoExactNames) {
  std::vector<GameFile> files;
  for (const char* path : {"user.cfg", "a.pak", "pelrune_login.cfg", "User.cfg", "./user.cfg", "cfg/user.cfg",
                           "pelrune_login.cfg ", "user.cfg"})
    files.push_back({path, 0, abc_hash});
  std::vector<std::string> kept;
  for (const GameFile* file : exclude_user_config_files(files)) kept.push_back(file->path);
  EXPECT_THAT(kept, ElementsAre("a.pak", "User.cfg", "./user.cfg", "cfg/user.cfg", "pelrune_login.cfg "));
  // The result points into the given vector, so the second entry's own address comes first.
  EXPECT_EQ(exclude_user_config_files(files)[0], &files[1]);  // entries of the manifest, not copies
}

}  // namespace
