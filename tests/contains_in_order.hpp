// Checks that lines were printed in a given order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The expected lines appear in `lines` in this order (other lines may come
// between them: the configuration and state loaders print their own).
inline ::testing::AssertionResult contains_in_order(const std::vector<std::string>& lines,
                                                    const std::vector<std::string>& expected) {
  auto at = lines.begin();
  for (const std::string& line : expected) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) return ::testing::AssertionFailure() << "missing or out of order: " << line;
    ++at;
  }
  return ::testing::AssertionSuccess();
}
