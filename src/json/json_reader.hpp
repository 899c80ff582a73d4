// A strict, streaming JSON reader for the launcher's records. It builds no
// document tree: the record readers pull values in order and decide what each
// one must be. Whitespace is space, tab, line feed and carriage return only;
// strings must be well-formed UTF-8; arrays and objects nest at most 127
// levels, skipped values included. Every failure throws JsonReadError, whose
// text ends " at line N column M" (column counted in bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The first byte of the next value, after whitespace.
  char peek_value();
  // Enters the array or object whose bracket peek_value() returned.
  void enter_container();
  // Whether another member (object) or element (array) follows; consumes the
  // comma before it. `first` is true for the container's first call.
  bool next_member(bool first);
  bool next_element(bool first);
  // The key of the member that next_member() announced, escapes decoded. The
  // view is valid until the next read.
  std::string_view read_key();
  void read_colon();
  // Closes the container: the closing bracket, or the error for what is there
  // instead (too many elements, a trailing comma).
  void leave_object();
  void leave_array();
  void skip_value();
  // After the top-level value: only whitespace may follow.
  void expect_end();

  void read_string(std::string& out);  // expects a string
  bool read_bool();                    // expects a boolean
  std::uint64_t read_u64();
  std::uint16_t read_u16();

  // Fails naming the value that is there (read to its end) and what was expected.
  [[noreturn]] void fail_invalid_type(std::string_view expected);
  // Fails at the current position, or at the next non-whitespace byte.
  [[noreturn]] void fail_here(std::string_view message) const;
  [[noreturn]] void fail_after_whitespace(std::string_view message);

 private:
  struct Number {
    std::string_view token;
    bool integer;         // written without fraction or exponent, and in range
    bool negative;
    std::uint64_t magnitude;
  };

  bool at_end() const { return pos_ == text_.size(); }
  char peek_byte() const { return at_end() ? '\0' : text_[pos_]; }
  void skip_whitespace();
  // next_member and next_element, for the container that `close` ends.
  bool next_item(bool first, char close, std::string_view eof_text, std::string_view expected_text);
  std::string_view read_string_view();
  void read_escape();
  std::uint16_t read_hex4();
  void read_literal(std::string_view word);  // null, true or false
  Number read_number();
  double float_value(const Number& number) const;
  std::uint64_t read_unsigned(std::uint64_t maximum, std::string_view expected);
  std::string describe_number(const Number& number) const;

  [[noreturn]] void fail_at(std::size_t index, std::string_view message) const;
  [[noreturn]] void fail_at_peek(std::string_view message) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string scratch_;  // decoded text of a string that holds escapes
};
