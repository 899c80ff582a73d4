/*
 * Writes a text as a quoted JSON string literal, copying unescaped runs whole and escaping only
 * quotes, backslashes and C0 controls.
 */
#include "utils/json_string.hpp"

#include "utils/control_escape.hpp"

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  // Runs of characters written as they are go out in one append.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool escaped = c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    if (!escaped) continue;
    // For a"b the run "a" is flushed here, then \" is written, and the next run starts at b.
    out.append(text, run_start, i - run_start);
    run_start = i + 1;
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else {
      append_escaped_control(out, c);
    }
  }
  out.append(text, run_start);
  out.push_back('"');
}

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_json_string(out, text);
  return out;
}
