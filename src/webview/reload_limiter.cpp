/*
 * Keeps a sliding window of reload times: allow drops the times older than span, then admits a
 * reload only while fewer than most remain.
 */
#include "webview/reload_limiter.hpp"

ReloadLimiter::ReloadLimiter(std::size_t most, Clock::duration span, std::function<Clock::time_point()> now)
    : most_(most), span_(span), now_(std::move(now)) {}

bool ReloadLimiter::allow() {
  const Clock::time_point now = now_();
  while (!recent_.empty() && now - recent_.front() >= span_) recent_.pop_front();
  if (recent_.size() >= most_) return false;
  recent_.push_back(now);
  return true;
}
