#include "runtime/console.hpp"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "utils/control_escape.hpp"
#include "utils/file_descriptor.hpp"

namespace {

// Held while a line is recorded, so a capture ends only after the lines
// already on their way into it.
std::mutex capture_mutex;
ConsoleCapture* active_capture = nullptr;

// The line is already escaped.
void print_escaped(ConsoleStream stream, std::string line) {
  {
    std::lock_guard lock(capture_mutex);
    if (active_capture != nullptr) {
      active_capture->record(stream, line);
      return;
    }
  }
  line.push_back('\n');
  // Printing never fails the caller.
  (void)write_all(stream == ConsoleStream::out ? STDOUT_FILENO : STDERR_FILENO, line);
}

}  // namespace

// One value from outside never makes two lines.
void print_stdout(std::string_view text) { print_escaped(ConsoleStream::out, escape_control_characters(text)); }
void print_stderr(std::string_view text) { print_escaped(ConsoleStream::err, escape_control_characters(text)); }

void print_stdout_keeping_line_feeds(std::string_view text) {
  print_escaped(ConsoleStream::out, escape_control_characters(text, LineFeeds::keep));
}

ConsoleCapture::ConsoleCapture() {
  std::lock_guard lock(capture_mutex);
  previous_ = std::exchange(active_capture, this);
}

ConsoleCapture::~ConsoleCapture() {
  std::lock_guard lock(capture_mutex);
  active_capture = previous_;
}

void ConsoleCapture::record(ConsoleStream stream, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({stream, std::string(text)});
}

std::vector<ConsoleLine> ConsoleCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> ConsoleCapture::out() const {
  std::vector<std::string> result;
  for (auto& line : lines())
    if (line.stream == ConsoleStream::out) result.push_back(line.text);
  return result;
}

std::vector<std::string> ConsoleCapture::err() const {
  std::vector<std::string> result;
  for (auto& line : lines())
    if (line.stream == ConsoleStream::err) result.push_back(line.text);
  return result;
}
