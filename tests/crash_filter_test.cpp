/*
 * Runs filter_crash_event over a table of events. Only warnings whose message contains a listed
 * text, matched with the same letter case, are dropped, and each dropped message becomes one
 * breadcrumb without a category. Every other event comes back unchanged with no breadcrumb, and no
 * case captures anything.
 */
#include "main/crash_filter.hpp"

#include <gtest/gtest.h>

#include "runtime/crash_sink.hpp"

namespace {

struct FilterCase {
  const char* name;
  CrashEventLevel level;
  std::optional<std::string> message;
  bool dropped;
};

// Each row varies one thing: the level, the letter case, a missing message, or a text that is not
// listed. Error, fatal and info events are kept even when they carry a listed text.
const FilterCase filter_cases[] = {
    {"missing file with a file name", CrashEventLevel::warning, "Missing game file during verification: f", true},
    {"text 7 inside a longer text", CrashEventLevel::warning, "Watcher: Error monitoring process 42 (gone)", true},
    {"each listed text", CrashEventLevel::warning, "Hash mismatch during specific server verification", true},
    {"state file", CrashEventLevel::warning, "Failed to read download state file: x", true},
    {"error level", CrashEventLevel::error, "Hash mismatch during verification: a.pak", false},
    {"fatal level", CrashEventLevel::fatal, "Failed to parse download state file", false},
    {"info level", CrashEventLevel::info, "Failed to parse download state file", false},
    {"other letter case", CrashEventLevel::warning, "hash mismatch during verification: a.pak", false},
    {"no message", CrashEventLevel::warning, std::nullopt, false},
    {"unlisted text", CrashEventLevel::warning, "Failed to fetch server status: refused", false},
};

}  // namespace

TEST(FilterCrashEvent, DropsOnlyExpectedWarningsAndKeepsThemAsBreadcrumbs) {
  for (const auto& test : filter_cases) {
    SCOPED_TRACE(test.name);
    // Made fresh for each case, so a case's checks see only what that case recorded.
    CrashRecorder recorder;
    CrashEvent event;
    event.event_id = "0123456789abcdef0123456789abcdef";
    event.level = test.level;
    event.message = test.message;

    auto kept = filter_crash_event(event);

    if (test.dropped) {
      EXPECT_FALSE(kept.has_value());
      EXPECT_EQ(recorder.breadcrumbs(), std::vector<RecordedBreadcrumb>({{std::nullopt, *test.message}}));
    } else {
      ASSERT_TRUE(kept.has_value());
      EXPECT_EQ(kept->event_id, event.event_id);
      EXPECT_EQ(kept->level, test.level);
      EXPECT_EQ(kept->message, test.message);
      EXPECT_TRUE(recorder.breadcrumbs().empty());
    }
    EXPECT_TRUE(recorder.captures().empty());
  }
}
