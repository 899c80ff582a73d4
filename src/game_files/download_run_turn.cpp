#include "game_files/download_run_turn.hpp"

#include <sys/file.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "game_files/config_dir.hpp"
#include "runtime/console.hpp"

namespace {

// Runs of this process are served in the order they took their tickets.
struct TurnQueue {
  std::mutex mutex;
  std::condition_variable turn_ended;
  std::uint64_t next_ticket = 0;
  std::uint64_t now_serving = 0;
};

TurnQueue& turn_queue() {
  static TurnQueue queue;
  return queue;
}

// The lock file, open; -1 when there is no configuration folder or the file
// cannot be opened, and the run then goes on without it.
int open_lock_file() {
  const auto dir = launcher_config_dir();
  if (!dir) return -1;
  std::error_code ignored;
  std::filesystem::create_directories(*dir, ignored);
  return open_retrying((*dir / download_lock_file_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

int flock_retrying(int fd, int operation) {
  int result;
  do result = ::flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

DownloadRunTurn::DownloadRunTurn(const std::string& waiting_line) {
  TurnQueue& queue = turn_queue();
  bool waited = false;
  {
    std::unique_lock lock(queue.mutex);
    const std::uint64_t ticket = queue.next_ticket++;
    if (queue.now_serving != ticket) {
      print_stdout(waiting_line);
      waited = true;
      queue.turn_ended.wait(lock, [&] { return queue.now_serving == ticket; });
    }
  }
  lock_file_.reset(open_lock_file());
  if (lock_file_.get() < 0) return;
  if (flock_retrying(lock_file_.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
  if (!waited) print_stdout(waiting_line);
  (void)flock_retrying(lock_file_.get(), LOCK_EX);
}

DownloadRunTurn::~DownloadRunTurn() {
  lock_file_.reset();  // closing the file ends the lock
  TurnQueue& queue = turn_queue();
  {
    std::lock_guard lock(queue.mutex);
    ++queue.now_serving;
  }
  queue.turn_ended.notify_all();
}
