/*
 * Appends JSON text to out_ as the caller calls begin, key, value and end in document order; the
 * order itself is not checked. level_ sets indentation, container_empty_ decides whether a comma
 * is due and whether end needs a line break, and after_key_ keeps a member's value from starting a
 * new item.
 */
#include "json/json_writer.hpp"

#include <charconv>

#include "utils/json_string.hpp"

void JsonWriter::start_item() {
  if (!container_empty_) out_.push_back(',');
  container_empty_ = false;
  if (indented_) {
    out_.push_back('\n');
    // Two spaces per open level, so a member inside one object is indented by two.
    out_.append(2 * static_cast<std::size_t>(level_), ' ');
  }
}

void JsonWriter::start_value() {
  if (after_key_)
    after_key_ = false;
  else if (level_ > 0)
    start_item();
}

void JsonWriter::begin(char bracket) {
  start_value();
  out_.push_back(bracket);
  ++level_;
  container_empty_ = true;
}

void JsonWriter::end(char bracket) {
  --level_;
  if (indented_ && !container_empty_) {
    out_.push_back('\n');
    out_.append(2 * static_cast<std::size_t>(level_), ' ');
  }
  out_.push_back(bracket);
  container_empty_ = false;  // the enclosing container holds at least this value
}

void JsonWriter::key(std::string_view key) {
  start_item();
  append_json_string(out_, key);
  out_ += indented_ ? ": " : ":";
  after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
  start_value();
  append_json_string(out_, text);
}

void JsonWriter::value(std::uint64_t number) {
  start_value();
  char digits[20];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  out_.append(digits, written.ptr);
}

void JsonWriter::value(bool flag) {
  start_value();
  out_ += flag ? "true" : "false";
}
