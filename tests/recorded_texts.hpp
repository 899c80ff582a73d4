// The texts a CrashRecorder saw, for comparing with a table row. The
// configuration and state operations report at level error and leave
// breadcrumbs without a category; anything else fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/crash_sink.hpp"

inline std::vector<std::string> breadcrumb_texts(const CrashRecorder& recorder) {
  std::vector<std::string> texts;
  for (const auto& crumb : recorder.breadcrumbs()) {
    EXPECT_EQ(crumb.category, std::nullopt) << crumb.message;
    texts.push_back(crumb.message);
  }
  return texts;
}

inline std::vector<std::string> capture_texts(const CrashRecorder& recorder) {
  std::vector<std::string> texts;
  for (const auto& capture : recorder.captures()) {
    EXPECT_EQ(capture.level, CrashLevel::error) << capture.message;
    texts.push_back(capture.message);
  }
  return texts;
}
