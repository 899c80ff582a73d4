#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <mutex>

#include "game_files/model_json.hpp"
#include "game_files/verification.hpp"
#include "game_files/verification_flag.hpp"
#include "game_files/verification_runs.hpp"
#include "runtime/console.hpp"

namespace {

// What the tasks of one run share. The counter and the list have separate
// locks, each held for one increment or one append and never together.
struct ParallelRun {
  ParallelRun(const std::filesystem::path& install_dir, const Window& window, std::uint64_t total)
      : install_dir(install_dir), window(window), total(total) {}

  const std::filesystem::path& install_dir;
  const Window& window;
  const std::uint64_t total;
  std::mutex counter_lock;
  std::uint64_t started = 0;
  std::mutex list_lock;
  MismatchList mismatches;

  std::uint64_t count_start() {
    std::lock_guard lock(counter_lock);
    return ++started;
  }
  void add_mismatch(const std::string& path) {
    std::lock_guard lock(list_lock);
    mismatches.push_back(path);
  }
};

void verify_file_for_server(const GameFile& entry, ParallelRun& run) {
  if (verification_cancelled.load()) return;
  print_stderr("Verifying file: " + entry.path);
  const std::uint64_t position = run.count_start();
  emit_to_window(run.window, "verify-progress", serialize_verify_progress({entry.path, position, run.total}));
  if (report_needs_repair(examine_game_file(run.install_dir, entry), entry, "specific server verification"))
    run.add_mismatch(entry.path);
}

}  // namespace

std::optional<MismatchList> check_files_in_parallel(const std::filesystem::path& install_dir,
                                                    const std::vector<const GameFile*>& entries, const Window& window) {
  ParallelRun run(install_dir, window, entries.size());
  // Grain 1 with the simple partitioner: one task per file, because one large
  // file must not hold back a batch of small ones.
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, entries.size(), 1),
      [&](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) verify_file_for_server(*entries[i], run);
      },
      tbb::simple_partitioner());
  if (verification_cancelled.load()) return std::nullopt;
  return std::move(run.mismatches);
}
