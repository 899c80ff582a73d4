// Writes JSON text straight into a string, compact or indented by two spaces
// per level ("key": value, [] for an empty array, no final line feed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class JsonForm { compact, indented };

class JsonWriter {
 public:
  JsonWriter(std::string& out, JsonForm form) : out_(out), indented_(form == JsonForm::indented) {}

  void begin_object() { begin('{'); }
  void end_object() { end('}'); }
  void begin_array() { begin('['); }
  void end_array() { end(']'); }
  void key(std::string_view key);
  void value(std::string_view text);
  void value(std::uint64_t number);
  void value(bool flag);
  void value(const char*) = delete;  // would silently bind to the bool overload

 private:
  void begin(char bracket);
  void end(char bracket);
  // Before a member or an element: the comma and the line break it needs.
  void start_item();
  // Before a value: an array element starts a new item, a member's value does not.
  void start_value();

  std::string& out_;
  bool indented_;
  int level_ = 0;
  bool container_empty_ = true;
  bool after_key_ = false;
};
