/*
 * Reads and writes the model records as JSON through one table per record type. Each RecordForm
 * lists the keys in declaration order and provides a visit function. Generic read_value,
 * write_value and size_hint overloads use it to recurse through strings, numbers, bools, vectors
 * and nested records. Reading accepts an object with keys in any order or an array in field order,
 * and turns any JsonReadError into a failed Result. Writing reserves an estimated size and emits
 * every field under its key.
 */
#include "game_files/model_json.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "json/json_reader.hpp"
#include "json/json_writer.hpp"

namespace {

struct FieldForm {
  std::string_view key;
  bool required;  // otherwise an absent key leaves the field's default
};

// Names for the second member of each FieldForm, so the tables read as words.
constexpr bool required = true;
constexpr bool defaulted = false;

// Each record's JSON form: the "invalid type" and "invalid length"
// expectations, its keys in declaration order, and visit(record, f), which
// calls f(index, field) for every field in that order.
template <class Record>
struct RecordForm;

template <>
struct RecordForm<GameFile> {
  // expected names the record in "invalid type" errors; expected_array is used in "invalid length"
  // errors from the array form.
  static constexpr std::string_view expected = "struct GameFile";
  static constexpr std::string_view expected_array = "struct GameFile with 3 elements";
  static constexpr std::array<FieldForm, 3> fields{{{"path", required}, {"size", required}, {"hash", required}}};
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(0, r.path), f(1, r.size), f(2, r.hash);
  }
};

template <>
struct RecordForm<Manifest> {
  static constexpr std::string_view expected = "struct Manifest";
  // With no field required, read_array never reports a short array, so this text is never shown.
  static constexpr std::string_view expected_array = "";  // every field has a default
  static constexpr std::array<FieldForm, 3> fields{
      {{"files", defaulted}, {"baseUrl", defaulted}, {"lastUpdated", defaulted}}};
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(0, r.files), f(1, r.base_url), f(2, r.last_updated);
  }
};

template <>
struct RecordForm<DownloadState> {
  static constexpr std::string_view expected = "struct DownloadState";
  // Only install_path and complete are required, so an array form that ends before complete fails
  // with "invalid length" even though the message counts five elements.
  static constexpr std::string_view expected_array = "struct DownloadState with 5 elements";
  static constexpr std::array<FieldForm, 5> fields{{{"install_path", required},
                                                    {"completed_files", defaulted},
                                                    {"manifest", defaulted},
                                                    {"complete", required},
                                                    {"server_type", defaulted}}};
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(0, r.install_path), f(1, r.completed_files), f(2, r.manifest), f(3, r.complete), f(4, r.server_type);
  }
};

template <>
struct RecordForm<ServerInfo> {
  static constexpr std::string_view expected = "struct ServerInfo";
  static constexpr std::string_view expected_array = "struct ServerInfo with 3 elements";
  static constexpr std::array<FieldForm, 3> fields{
      {{"login_address", required}, {"login_port", required}, {"manifest_url", required}}};
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(0, r.login_address), f(1, r.login_port), f(2, r.manifest_url);
  }
};

template <>
struct RecordForm<ServerConfig> {
  static constexpr std::string_view expected = "struct ServerConfig";
  static constexpr std::string_view expected_array = "struct ServerConfig with 3 elements";
  static constexpr std::array<FieldForm, 3> fields{{{"test", required}, {"development", required}, {"live", required}}};
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(0, r.test), f(1, r.development), f(2, r.live);
  }
};

template <>
struct RecordForm<DownloadProgress> {
  // These two records have no expected strings, which read_value's error paths need, so they can
  // only be written.
  static constexpr std::array<FieldForm, 5> fields{{{"file_name", required},
                                                    {"bytes_downloaded", required},
                                                    {"total_bytes", required},
                                                    {"current_file", required},
                                                    {"total_files", required}}};
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(0, r.file_name), f(1, r.bytes_downloaded), f(2, r.total_bytes), f(3, r.current_file), f(4, r.total_files);
  }
};

template <>
struct RecordForm<VerifyProgress> {
  static constexpr std::array<FieldForm, 3> fields{
      {{"file_name", required}, {"current_file", required}, {"total_files", required}}};
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(0, r.file_name), f(1, r.current_file), f(2, r.total_files);
  }
};

// Any type with a RecordForm specialization that has fields takes the record overloads below.
template <class T>
concept Record = requires { RecordForm<T>::fields; };

// Reading ------------------------------------------------------------------

void read_value(JsonReader& in, std::string& out) { in.read_string(out); }
void read_value(JsonReader& in, std::uint64_t& out) { out = in.read_u64(); }
void read_value(JsonReader& in, std::uint16_t& out) { out = in.read_u16(); }
void read_value(JsonReader& in, bool& out) { out = in.read_bool(); }
template <Record R>
void read_value(JsonReader& in, R& record);

// Elements are appended with emplace_back, so reading into a non-empty vector would keep the old
// items; parse_document starts from an empty record.
template <class T>
void read_value(JsonReader& in, std::vector<T>& out) {
  if (in.peek_value() != '[') in.fail_invalid_type("a sequence");
  in.enter_container();
  for (bool first = true; in.next_element(first); first = false) read_value(in, out.emplace_back());
  in.leave_array();
}

template <Record R>
void read_field(JsonReader& in, R& record, std::size_t index) {
  // visit calls the lambda for every field, but only the one at index is read; the rest are left
  // untouched.
  RecordForm<R>::visit(record, [&](std::size_t i, auto& field) {
    if (i == index) read_value(in, field);
  });
}

template <Record R>
void read_object(JsonReader& in, R& record) {
  constexpr auto& fields = RecordForm<R>::fields;
  in.enter_container();
  // One bit per field index; the largest table has five fields, well inside an unsigned.
  unsigned seen = 0;
  for (bool first = true; in.next_member(first); first = false) {
    const std::string_view key = in.read_key();
    std::size_t index = 0;
    while (index < fields.size() && fields[index].key != key) ++index;
    // Unknown keys are read past and ignored, so extra keys do not fail the record.
    if (index == fields.size()) {
      in.read_colon();
      in.skip_value();
      continue;
    }
    // Fails before the second value is read, even when both would be equal.
    if (seen & (1u << index)) in.fail_after_whitespace("duplicate field `" + std::string(key) + "`");
    in.read_colon();
    read_field(in, record, index);
    seen |= 1u << index;
  }
  in.leave_object();
  // Absent defaulted keys keep the defaults the record was built with.
  for (std::size_t index = 0; index < fields.size(); ++index)
    if (fields[index].required && !(seen & (1u << index)))
      in.fail_here("missing field `" + std::string(fields[index].key) + "`");
}

// The positional form: the field values in declaration order.
template <Record R>
void read_array(JsonReader& in, R& record) {
  constexpr auto& fields = RecordForm<R>::fields;
  in.enter_container();
  bool first = true;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    // A short array keeps the defaults for missing optional positions. A missing required one
    // closes the array and fails with its index as the length: ["a", 1] for a GameFile gives
    // "invalid length 2, expected struct GameFile with 3 elements".
    if (!in.next_element(first)) {
      if (!fields[index].required) continue;
      in.leave_array();
      in.fail_here("invalid length " + std::to_string(index) + ", expected " +
                   std::string(RecordForm<R>::expected_array));
    }
    first = false;
    read_field(in, record, index);
  }
  // The loop reads at most fields.size() elements before leave_array.
  in.leave_array();
}

template <Record R>
void read_value(JsonReader& in, R& record) {
  // Both the object and the array form are accepted for every record; any other value fails with
  // the record's expected name, such as "struct ServerInfo".
  switch (in.peek_value()) {
    case '{': read_object(in, record); break;
    case '[': read_array(in, record); break;
    default: in.fail_invalid_type(RecordForm<R>::expected);
  }
}

template <Record R>
Result<R> parse_document(std::string_view text) {
  try {
    JsonReader in(text);
    // Value-initialized, so absent defaulted keys leave empty strings and vectors.
    R record{};
    read_value(in, record);
    in.expect_end();
    return record;
  } catch (const JsonReadError& error) {
    return fail(error.what());
  }
}

// Writing ------------------------------------------------------------------

void write_value(JsonWriter& out, const std::string& text) { out.value(std::string_view(text)); }
void write_value(JsonWriter& out, std::uint64_t number) { out.value(number); }
// u16 values go through the 64-bit writer overload.
void write_value(JsonWriter& out, std::uint16_t number) { out.value(std::uint64_t{number}); }
void write_value(JsonWriter& out, bool flag) { out.value(flag); }
template <Record R>
void write_value(JsonWriter& out, const R& record);

template <class T>
void write_value(JsonWriter& out, const std::vector<T>& items) {
  out.begin_array();
  for (const T& item : items) write_value(out, item);
  out.end_array();
}

template <Record R>
void write_value(JsonWriter& out, const R& record) {
  out.begin_object();
  RecordForm<R>::visit(record, [&](std::size_t index, const auto& field) {
    // Every field is written, defaulted ones included, under its table key in declaration order.
    out.key(RecordForm<R>::fields[index].key);
    write_value(out, field);
  });
  out.end_object();
}

// A close upper bound of the compact form's length (escapes aside), so that
// the text is written into one allocation. Indentation adds per member.
constexpr std::size_t indent_allowance = 16;

// String hints count the two quotes. Numbers count their most digits, 20 for a 64-bit value and 5
// for a 16-bit one, and bools count the five letters of false.
std::size_t size_hint(const std::string& text, std::size_t) { return text.size() + 2; }
std::size_t size_hint(std::uint64_t, std::size_t) { return 20; }
std::size_t size_hint(std::uint16_t, std::size_t) { return 5; }
std::size_t size_hint(bool, std::size_t) { return 5; }
template <Record R>
std::size_t size_hint(const R& record, std::size_t per_item);

template <class T>
std::size_t size_hint(const std::vector<T>& items, std::size_t per_item) {
  // Two brackets plus, for each item, its hint and a comma; per_item adds indentation room once
  // for the container and once per item.
  std::size_t size = 2 + per_item;
  for (const T& item : items) size += size_hint(item, per_item) + 1 + per_item;
  return size;
}

template <Record R>
std::size_t size_hint(const R& record, std::size_t per_item) {
  std::size_t size = 2 + per_item;
  RecordForm<R>::visit(record, [&](std::size_t index, const auto& field) {
    // Each member adds its key plus two quotes, a colon and a comma. For a compact ServerInfo
    // {"login_address":"h","login_port":1,"manifest_url":"u"} the hint is 2 + 20 + 19 + 19 = 60,
    // against 56 actual bytes.
    size += RecordForm<R>::fields[index].key.size() + 4 + per_item + size_hint(field, per_item);
  });
  return size;
}

template <Record R>
std::string serialize(const R& record, JsonForm form) {
  std::string text;
  // Indented output reserves indent_allowance more per item and member; compact output reserves no
  // extra room.
  text.reserve(size_hint(record, form == JsonForm::indented ? indent_allowance : 0));
  JsonWriter out(text, form);
  write_value(out, record);
  return text;
}

}  // namespace

Result<Manifest> parse_manifest(std::string_view text) { return parse_document<Manifest>(text); }
// Strings are checked for well-formed UTF-8 in either form, so the byte form
// is the same reader.
Result<Manifest> parse_manifest_bytes(std::string_view bytes) { return parse_document<Manifest>(bytes); }
Result<GameFile> parse_game_file(std::string_view text) { return parse_document<GameFile>(text); }
Result<DownloadState> parse_download_state(std::string_view text) { return parse_document<DownloadState>(text); }
Result<ServerInfo> parse_server_info(std::string_view text) { return parse_document<ServerInfo>(text); }
Result<ServerConfig> parse_server_config(std::string_view text) { return parse_document<ServerConfig>(text); }

std::string serialize_game_file(const GameFile& file, JsonForm form) { return serialize(file, form); }
std::string serialize_manifest(const Manifest& manifest, JsonForm form) { return serialize(manifest, form); }
std::string serialize_download_state(const DownloadState& state, JsonForm form) { return serialize(state, form); }
// Server configuration and server info are always written indented, and progress records always
// compact.
std::string serialize_server_config(const ServerConfig& config) { return serialize(config, JsonForm::indented); }
std::string serialize_server_info(const ServerInfo& info) { return serialize(info, JsonForm::indented); }
std::string serialize_download_progress(const DownloadProgress& progress) {
  return serialize(progress, JsonForm::compact);
}
std::string serialize_verify_progress(const VerifyProgress& progress) { return serialize(progress, JsonForm::compact); }
