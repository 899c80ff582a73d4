// The async runtime: a process-wide Boost.Asio thread pool on which the
// asynchronous commands run as detached tasks.
#pragma once

#include <functional>

// Runs the task on one of the runtime's worker threads; nobody waits for it.
void spawn_task(std::function<void()> task);
