/*
 * Keeps one optional spawner for the whole process behind a mutex. current_process_spawner returns
 * a copy of it, or the Linux spawner when none is set. Each ScopedProcessSpawner swaps its own
 * spawner in and puts back the earlier one when destroyed, so nested scopes restore in reverse
 * order.
 */
#include "platform/process_spawner.hpp"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

std::mutex spawner_mutex;
std::optional<ProcessSpawner> spawner_override;

}  // namespace

ProcessSpawner current_process_spawner() {
  std::lock_guard lock(spawner_mutex);
  return spawner_override ? *spawner_override : linux_process_spawner();
}

ScopedProcessSpawner::ScopedProcessSpawner(ProcessSpawner spawner) {
  std::lock_guard lock(spawner_mutex);
  previous_ = std::exchange(spawner_override, std::move(spawner));
}

ScopedProcessSpawner::~ScopedProcessSpawner() {
  std::lock_guard lock(spawner_mutex);
  spawner_override = std::move(previous_);
}

bool run_on_own_thread(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    // std::thread's constructor reports a thread that cannot be started by throwing
    // std::system_error.
    return false;
  }
}
