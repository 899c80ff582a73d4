// The reload limit on a clock of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "webview/reload_limiter.hpp"

namespace {

using std::chrono::seconds;

struct Step {
  int at_second;
  bool allowed;
};

TEST(ReloadLimiter, AllowsAtMostThreeReloadsInAnyMinute) {
  const Step steps[] = {
      {0, true},  {10, true},  {20, true},  // the limit
      {30, false}, {59, false},             // refused ones do not count
      {60, true},                           // the first has left the minute
      {61, false}, {70, true},  {80, true}, {81, false},
      {200, true}, {200, true}, {200, true}, {200, false},  // a quiet spell gives the full limit back
  };
  ReloadLimiter::Clock::time_point now{};
  ReloadLimiter limiter(3, seconds(60), [&] { return now; });
  for (const auto& step : steps) {
    now = ReloadLimiter::Clock::time_point{} + seconds(step.at_second);
    EXPECT_EQ(limiter.allow(), step.allowed) << "at second " << step.at_second;
  }
}

}  // namespace
