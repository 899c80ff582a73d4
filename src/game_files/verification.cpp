/*
 * Decides which manifest entries verification covers and checks each one on disk.
 * examine_game_file resolves the entry inside the install directory, rejects anything that is no
 * regular file before opening it, and otherwise hashes it. report_needs_repair turns that finding
 * into a verdict. Every case except a matching digest also goes to standard error and to the crash
 * sink: a missing file or a mismatch as a breadcrumb, a read error as a captured error.
 */
#include "game_files/verification.hpp"

#include "game_files/login_config.hpp"
#include "game_files/manifest_path.hpp"
#include "game_files/path_metadata.hpp"
#include "utils/sha256.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"

namespace {

constexpr std::string_view not_a_regular_file = "not a regular file";

}  // namespace

GameFileRefs exclude_user_config_files(const std::vector<GameFile>& files) {
  GameFileRefs selected;
  selected.reserve(files.size());
  for (const GameFile& file : files)
    if (file.path != "user.cfg" && file.path != login_config_file_name) selected.push_back(&file);
  return selected;
}

FileFinding examine_game_file(const std::filesystem::path& install_dir, const GameFile& entry) {
  auto full_path = install_file_path(install_dir, entry.path);
  // A path install_file_path declines is reported as refused, and nothing on disk is touched.
  if (!full_path) return {FileFinding::Kind::refused, {}};
  switch (path_kind(*full_path)) {
    case PathKind::none: return {FileFinding::Kind::missing, {}};
    // Reading a FIFO without a writer, or a link to /dev/zero, would never end.
    case PathKind::other: return {FileFinding::Kind::unreadable, std::string(not_a_regular_file)};
    case PathKind::regular_file: break;
  }
  auto digest = sha256_file_hex(*full_path);
  if (!digest) return {FileFinding::Kind::unreadable, digest.error()};
  return {FileFinding::Kind::hashed, std::move(digest).value()};
}

bool report_needs_repair(const FileFinding& finding, const GameFile& entry, std::string_view run) {
  const std::string& path = entry.path;
  switch (finding.kind) {
    case FileFinding::Kind::refused:
      print_stderr("Refusing file path outside the install directory: " + path);
      return true;
    case FileFinding::Kind::missing:
      add_crash_breadcrumb(std::nullopt, "Missing game file during " + std::string(run) + ": " + path);
      print_stderr("Missing file: " + path);
      return true;
    case FileFinding::Kind::unreadable:
      capture_crash_message("Error reading file during " + std::string(run) + " " + path + ": " + finding.detail,
                            CrashLevel::error);
      print_stderr("Error reading file " + path + ": " + finding.detail);
      return true;
    case FileFinding::Kind::hashed:
      // The strings are compared exactly, so a manifest hash in upper-case hex never matches the
      // lower-case digest.
      if (finding.detail == entry.hash) return false;
      const std::string details = " (expected: " + entry.hash + ", got: " + finding.detail + ")";
      add_crash_breadcrumb(std::nullopt, "Hash mismatch during " + std::string(run) + " for file: " + path + details);
      print_stderr("Hash mismatch for file: " + path + details);
      return true;
  }
  // Reached only for a kind outside the enum, and such a finding counts as needing repair.
  return true;
}
