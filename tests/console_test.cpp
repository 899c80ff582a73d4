/*
 * Tests the console printers and ConsoleCapture. print_stdout and print_stderr emit each call as
 * exactly one line, escaping line feeds and other control characters so that no text can break
 * into several lines. print_stdout_keeping_line_feeds lets only bare line feeds through. A capture
 * records lines per stream while it is alive, and captures can nest; lines printed from several
 * threads never mix.
 */
#include "runtime/console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "utils/file_descriptor.hpp"

TEST(Console, CaptureKeepsStreamsApartAndLinesWhole) {
  ConsoleCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Odd threads print to stderr and even ones to stdout, giving 200 lines on each stream.
      for (int i = 0; i < 100; ++i) (t % 2 ? print_stderr : print_stdout)("line " + std::to_string(t));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.out().size(), 200u);
  EXPECT_EQ(capture.err().size(), 200u);
  for (auto& line : capture.out()) EXPECT_TRUE(line == "line 0" || line == "line 2") << line;
}

TEST(Console, LinesFromSeveralThreadsReachStandardOutputWhole) {
  // A pipe keeps one write whole up to PIPE_BUF bytes: the longest line whose
  // wholeness the single write promises.
  constexpr std::size_t line_length = PIPE_BUF - 1;
  constexpr int threads_count = 8, lines_per_thread = 200;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FileDescriptor read_end(ends[0]);
  std::string received;
  // The reader runs until end of file, which comes only once every write end of the pipe is
  // closed.
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = read(read_end.get(), buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  });

  // Buffered stdio output is flushed first so that it does not land in the pipe.
  std::fflush(stdout);
  FileDescriptor saved_stdout(dup(STDOUT_FILENO));
  dup2(ends[1], STDOUT_FILENO);
  // After this, standard output holds the only write end of the pipe.
  close(ends[1]);
  std::vector<std::thread> threads;
  for (int t = 0; t < threads_count; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < lines_per_thread; ++i) print_stdout(std::string(line_length, static_cast<char>('a' + t)));
    });
  for (auto& thread : threads) thread.join();
  // Standard output back; its pipe end closes, which ends the reader.
  dup2(saved_stdout.get(), STDOUT_FILENO);
  reader.join();

  // Total bytes: 8 threads × 200 lines × PIPE_BUF.
  EXPECT_EQ(received.size(), threads_count * lines_per_thread * (line_length + 1));
  std::map<char, int> lines_of;
  std::istringstream lines(received);
  for (std::string line; std::getline(lines, line);) {
    // Each line must be a single letter repeated; an empty line is compared against '?' so that it
    // fails the assertion.
    ASSERT_EQ(line, std::string(line_length, line.empty() ? '?' : line[0]));
    ++lines_of[line[0]];
  }
  for (int t = 0; t < threads_count; ++t) EXPECT_EQ(lines_of[static_cast<char>('a' + t)], lines_per_thread);
}

TEST(Console, EachCallIsOneLineWhateverItsTextHolds) {
  ConsoleCapture capture;
  print_stdout("Missing file: a\n@ok null\nb");
  print_stderr("Error reading file \x1b[2Jx: \r");
  EXPECT_EQ(capture.lines(), (std::vector<ConsoleLine>{{ConsoleStream::out, "Missing file: a\\n@ok null\\nb"},
                                                       {ConsoleStream::err, "Error reading file \\u001b[2Jx: \\r"}}));
}

TEST(Console, APrintKeepingLineFeedsEscapesEveryOtherControlCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"Config content: [A]\nx=1", "Config content: [A]\nx=1"},
      {"\n\n", "\n\n"},
      {"crlf\r\nnext\x1b[2J\t\xc2\x85", "crlf\\r\nnext\\u001b[2J\\t\\u0085"},
  };
  for (const auto& [text, printed] : cases) {
    ConsoleCapture capture;
    print_stdout_keeping_line_feeds(text);
    EXPECT_EQ(capture.out(), std::vector<std::string>{printed}) << text;
  }
}

// A capture that ends while another thread records into it would leave that
// thread writing into freed memory, which the address-sanitizer build
// (scripts/sanitize) reports.
TEST(Console, ACaptureEndsOnlyAfterTheLineBeingRecordedIntoIt) {
  // The outer capture outlives all the inner ones created below.
  ConsoleCapture outer;
  std::atomic<bool> printed{false};
  std::thread printer([&] {
    for (int i = 0; i < 20000; ++i) print_stdout("from the printer");
    printed = true;
  });
  // Inner captures are created and destroyed over and over while the printer is still writing into
  // them.
  while (!printed) {
    auto inner = std::make_unique<ConsoleCapture>();
  }
  printer.join();
  print_stdout("after the inner captures");
  // The newest line reached the outer capture, so ending the inner captures left it recording.
  EXPECT_EQ(outer.out().back(), "after the inner captures");
}
