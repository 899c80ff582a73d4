// Diagnostic lines on standard output and standard error. Each call writes one
// whole line (text plus line feed) in a single write, so lines printed from
// several threads never interleave. Control characters in the text are
// escaped (utils/control_escape.hpp), so a call is always one line whatever
// its text holds. Printing never fails.
//
// Tests replace the destination with a ConsoleCapture for their lifetime.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

void print_stdout(std::string_view text);
void print_stderr(std::string_view text);

enum class ConsoleStream { out, err };

struct ConsoleLine {
  ConsoleStream stream;
  std::string text;
  friend bool operator==(const ConsoleLine&, const ConsoleLine&) = default;
};

// Records every printed line instead of writing it, while it lives. Its end
// waits for a line that is being recorded into it, so a line printed from
// another thread never reaches a capture that has ended.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<ConsoleLine> lines() const;
  std::vector<std::string> out() const;  // standard-output lines only
  std::vector<std::string> err() const;  // standard-error lines only
  void record(ConsoleStream stream, std::string_view text);

 private:
  mutable std::mutex mutex_;
  std::vector<ConsoleLine> lines_;
  ConsoleCapture* previous_ = nullptr;
};
