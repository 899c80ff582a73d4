#include "game_files/download_run_turn.hpp"

#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "game_files/config_dir.hpp"
#include "runtime/console.hpp"
#include "utils/debug_quote.hpp"
#include "utils/os_error.hpp"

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

int flock_retrying(int fd, int operation) {
  int result;
  do result = ::flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result;
}

// A lock that the system refuses would be refused to every run alike, so one
// line says it.
void report_lock_unavailable(const std::filesystem::path& lock_file, int error) {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  print_stderr("Cannot lock " + debug_quote(lock_file.string()) + ": " + os_error_text(error) +
               "; downloads go on without keeping other launcher processes out");
}

}  // namespace

DownloadRunTurn::Ticket::Ticket() {
  TurnQueue& queue = turn_queue();
  std::lock_guard lock(queue.mutex);
  number_ = queue.next_ticket++;
}

bool DownloadRunTurn::Ticket::wait(const std::string& waiting_line) {
  TurnQueue& queue = turn_queue();
  {
    std::lock_guard lock(queue.mutex);
    if (queue.now_serving == number_) return false;
  }
  print_stdout(waiting_line);
  std::unique_lock lock(queue.mutex);
  queue.turn_ended.wait(lock, [&] { return queue.now_serving == number_; });
  return true;
}

// A run that failed before its turn came still waits for it, so the runs
// after it keep their order.
DownloadRunTurn::Ticket::~Ticket() {
  TurnQueue& queue = turn_queue();
  {
    std::unique_lock lock(queue.mutex);
    queue.turn_ended.wait(lock, [&] { return queue.now_serving == number_; });
    ++queue.now_serving;
  }
  queue.turn_ended.notify_all();
}

DownloadRunTurn::DownloadRunTurn(const std::string& waiting_line) {
  const bool waited = ticket_.wait(waiting_line);
  const std::optional<std::filesystem::path> dir = launcher_config_dir();
  if (!dir) return;
  std::error_code ignored;
  std::filesystem::create_directories(*dir, ignored);
  const std::filesystem::path lock_path = *dir / download_lock_file_name;
  lock_file_.reset(open_retrying(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  int error = lock_file_.get() < 0 ? errno : 0;
  if (error == 0 && flock_retrying(lock_file_.get(), LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    if (error == EWOULDBLOCK) {
      if (!waited) print_stdout(waiting_line);
      error = flock_retrying(lock_file_.get(), LOCK_EX) == 0 ? 0 : errno;
    }
  }
  if (error != 0) report_lock_unavailable(lock_path, error);
}
