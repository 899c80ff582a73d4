#include "main/console.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Console, CaptureKeepsStreamsApartAndLinesWhole) {
  ConsoleCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) (t % 2 ? print_stderr : print_stdout)("line " + std::to_string(t));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.out().size(), 200u);
  EXPECT_EQ(capture.err().size(), 200u);
  for (auto& line : capture.out()) EXPECT_TRUE(line == "line 0" || line == "line 2") << line;
}
