// A part file does not outlive its process for long: the exit path removes
// those being written, and a later run removes those of ended processes.
#include "game_files/part_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ended_process.hpp"
#include "file_bytes.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

TEST(PartFileTest, TheExitPathRemovesThePartFilesBeingWrittenAndNothingElse) {
  TempDir dir;
  dir.write("a.bin", "earlier a");
  fs::create_directories(dir.path() / "data");
  PartFile a(dir.path() / "a.bin");
  PartFile b(dir.path() / "data/b.bin");
  PartFile done(dir.path() / "c.bin");
  for (PartFile* part : {&a, &b, &done}) {
    ASSERT_EQ(part->open(), 0);
    ASSERT_EQ(part->write("new bytes"), 0);
  }
  ASSERT_EQ(done.replace_target(), 0);
  ASSERT_EQ(names_in(dir.path()).size(), 4u);  // a.bin, c.bin, data and a's part file

  // The exit path runs in a process of its own, which ends right after as
  // the launcher does.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    remove_open_part_files_at_exit();
    ::_exit(0);
  }
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.bin", "c.bin", "data"}));
  EXPECT_TRUE(names_in(dir.path() / "data").empty());
  EXPECT_EQ(file_bytes(dir.path() / "a.bin"), "earlier a");
  EXPECT_EQ(file_bytes(dir.path() / "c.bin"), "new bytes");
}

TEST(PartFileTest, LeftoversOfEndedProcessesGoOncePerFolderAndOtherNamesStay) {
  const std::string ended = std::to_string(ended_process());
  const std::string running = std::to_string(::getpid());
  TempDir dir;
  const std::vector<std::string> removed = {
      ".a.bin." + ended + "-0.part",
      ".archive.tar.gz." + ended + "-17.part",
  };
  std::vector<std::string> kept = {
      ".a.bin." + running + "-0.part",   // its process runs
      "a.bin." + ended + "-0.part",      // no leading dot
      "." + ended + "-0.part",           // no file name
      ".a.bin." + ended + "-x.part",     // not a pid and an attempt
      ".a.bin." + ended + ".part",
      ".a.bin." + ended + "-0.part.old",
      ".a.bin.tmp-" + ended + "-0",      // a configuration file's temporary file
      "a.bin",
  };
  for (const auto& name : removed) dir.write(name, "partial");
  for (const auto& name : kept) dir.write(name, "partial");

  const std::vector<GameFile> no_manifest;
  LeftoverPartFiles leftovers(dir.path(), no_manifest);
  leftovers.remove_from(dir.path());
  std::ranges::sort(kept);
  EXPECT_EQ(names_in(dir.path()), kept);

  // Within one run a folder is looked through once.
  dir.write(removed.front(), "partial");
  leftovers.remove_from(dir.path());
  EXPECT_TRUE(fs::exists(dir.path() / removed.front()));
}

}  // namespace
