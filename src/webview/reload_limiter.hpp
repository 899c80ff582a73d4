// Caps how often the window reloads its page after the page's web process
// ended, so a page that always crashes cannot loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

class ReloadLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // Allows at most `most` reloads within any span of `span`; `now` reads the
  // time (tests pass a clock of their own).
  ReloadLimiter(std::size_t most, Clock::duration span, std::function<Clock::time_point()> now = Clock::now);

  // True, counting the reload, when it stays within the limit.
  bool allow();

 private:
  std::size_t most_;
  Clock::duration span_;
  std::function<Clock::time_point()> now_;
  std::deque<Clock::time_point> recent_;  // the allowed reloads still within the span
};
