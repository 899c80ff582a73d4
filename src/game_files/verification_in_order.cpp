/*
 * Checks entries one at a time on the calling thread, numbering progress from 1 to the entry
 * count. The cancel flag is tested around each step, so a cancel set at any point mid-run drops
 * the partial list.
 */
#include <string_view>

#include "game_files/model_json.hpp"
#include "game_files/verification.hpp"
#include "game_files/verification_flag.hpp"
#include "game_files/verification_runs.hpp"
#include "runtime/console.hpp"

namespace {

// Prints why the run stops; true when it must.
bool cancelled(std::string_view line) {
  if (!verification_cancelled.load()) return false;
  print_stdout(line);
  return true;
}

}  // namespace

std::optional<MismatchList> check_files_in_order(const std::filesystem::path& install_dir,
                                                 const std::vector<const GameFile*>& entries, const Window& window) {
  MismatchList mismatches;
  std::uint64_t position = 0;
  for (const GameFile* entry : entries) {
    const std::string& path = entry->path;
    if (cancelled("Verification cancelled for file: " + path)) return std::nullopt;
    print_stderr("Verifying file: " + path);
    // ++position makes the first event 1. With the total as entries.size(), the last event reads n
    // of n.
    emit_to_window(window, "verify-progress", serialize_verify_progress({path, ++position, entries.size()}));
    if (cancelled("Verification cancelled before checking file: " + path)) return std::nullopt;

    FileFinding finding = examine_game_file(install_dir, *entry);
    // Only a hashed finding gets this extra test, since only it followed a full read of the file.
    if (finding.kind == FileFinding::Kind::hashed &&
        cancelled("Verification cancelled during hash calculation for: " + path))
      return std::nullopt;
    if (report_needs_repair(finding, *entry, "verification")) mismatches.push_back(path);
  }
  // Catches a cancel set while the last entry was being reported.
  if (cancelled("Verification was cancelled, returning error")) return std::nullopt;
  return mismatches;
}
