// Diagnostic lines on standard output and standard error. Each call writes
// its text plus a line feed in a single write, so prints from several threads
// never interleave. Printing never fails.
//
// The rule: control characters in a printed text are escaped
// (utils/control_escape.hpp), so print_stdout and print_stderr always give one
// line whatever their text holds, and text from outside (a manifest path, a
// server's answer, an error reason) can never start a line of its own. Only
// print_stdout_keeping_line_feeds keeps line feeds, for the few texts whose
// line breaks are this program's own layout (the login file, the state JSON
// as written or as read back from the player's file); its callers escape any
// outside text they put into such a text.
//
// Tests replace the destination with a ConsoleCapture for their lifetime.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

void print_stdout(std::string_view text);
void print_stderr(std::string_view text);
// Each line feed of the text ends a line; every other control character is
// escaped as by print_stdout.
void print_stdout_keeping_line_feeds(std::string_view text);

enum class ConsoleStream { out, err };

struct ConsoleLine {
  ConsoleStream stream;
  std::string text;
  friend bool operator==(const ConsoleLine&, const ConsoleLine&) = default;
};

// Records every print instead of writing it, while it lives: one entry per
// call, without the final line feed (a print that keeps line feeds records
// them inside its entry). Its end waits for a line that is being recorded into
// it, so a line printed from another thread never reaches a capture that has
// ended.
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
