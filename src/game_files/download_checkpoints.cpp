#include "game_files/download_checkpoints.hpp"

#include <mutex>
#include <unordered_set>

#include "game_files/download_state.hpp"
#include "game_files/part_file.hpp"

namespace {

// The runs of this process, for the exit path. A run changes its list and
// writes it only under the lock, so the exit path sees each change whole.
struct DownloadRuns {
  std::mutex mutex;
  std::unordered_set<DownloadCheckpoints*> runs;
};

DownloadRuns& download_runs() {
  static DownloadRuns runs;
  return runs;
}

}  // namespace

DownloadCheckpoints::DownloadCheckpoints(const std::string& install_path, std::vector<std::string>& completed_files,
                                         const std::string& server_type)
    : install_path_(install_path), server_type_(server_type), completed_(completed_files) {
  DownloadRuns& runs = download_runs();
  std::lock_guard lock(runs.mutex);
  runs.runs.insert(this);
}

DownloadCheckpoints::~DownloadCheckpoints() {
  DownloadRuns& runs = download_runs();
  std::lock_guard lock(runs.mutex);
  try {
    if (due_) write();
  } catch (...) {
    // Out of memory while unwinding: the next run verifies those files again.
  }
  runs.runs.erase(this);
}

std::size_t DownloadCheckpoints::forget(const std::string& path) {
  std::lock_guard lock(download_runs().mutex);
  return completed_.erase_all(path);
}

int DownloadCheckpoints::record_placed(const std::string& path, const std::function<int()>& place) {
  {
    std::lock_guard lock(download_runs().mutex);
    if (const int error = place()) return error;
    completed_.push_back(path);
    due_ = true;
  }
  write_when_due();
  return 0;
}

void DownloadCheckpoints::write_when_due() {
  // Checked often (after each round of reading): no lock and no system call
  // until a write is due.
  if (!due_ || (last_attempt_ && std::chrono::steady_clock::now() - *last_attempt_ < interval)) return;
  std::lock_guard lock(download_runs().mutex);
  write();
}

void DownloadCheckpoints::flush() {
  std::lock_guard lock(download_runs().mutex);
  if (due_) write();
}

void DownloadCheckpoints::finish() {
  std::lock_guard lock(download_runs().mutex);
  complete_ = true;
  write();
}

void DownloadCheckpoints::write() {
  due_ = !save();
  last_attempt_ = std::chrono::steady_clock::now();
}

bool DownloadCheckpoints::save() {
  return save_download_checkpoint(install_path_, completed_.paths(), complete_, server_type_);
}

void end_download_runs_at_exit() {
  DownloadRuns& runs = download_runs();
  runs.mutex.lock();  // never unlocked: the process ends next
  remove_open_part_files_at_exit();
  for (DownloadCheckpoints* run : runs.runs)
    if (run->due_) (void)run->save();
}
