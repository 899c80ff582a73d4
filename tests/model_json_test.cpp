/*
 * Drives each JSON reader with documents that must fail, comparing the whole error text with its
 * line and column, then with documents that must succeed, comparing the values built. Writers are
 * checked for exact compact and indented text, and for giving back an equal value when their
 * output is read again. Every case is a row in a table walked by one loop, so a new case is one
 * more row. Readers of different value types share tables because read_with turns every result
 * into one string.
 */
#include "game_files/model_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One tag per parse function, so a single table can mix readers of different value types.
enum class Reader { manifest, manifest_bytes, game_file, download_state, server_info, server_config };

// The reader's error text, or "ok".
template <class T>
std::string outcome(const Result<T>& result) {
  // A successful Result converts to true, so success becomes "ok"; a failure returns the reader's
  // own text, which a row then compares whole.
  return result ? "ok" : result.error();
}

// Each reader's result is reduced to the same string form, which lets rows of different value
// types share one vector.
std::string read_with(Reader reader, std::string_view document) {
  switch (reader) {
    case Reader::manifest: return outcome(parse_manifest(document));
    case Reader::manifest_bytes: return outcome(parse_manifest_bytes(document));
    case Reader::game_file: return outcome(parse_game_file(document));
    case Reader::download_state: return outcome(parse_download_state(document));
    case Reader::server_info: return outcome(parse_server_info(document));
    case Reader::server_config: return outcome(parse_server_config(document));
  }
  // Reached only if reader holds a value outside the enumerators, and it keeps the function from
  // ending without a return.
  return "unknown reader";
}

// Gives depth opening brackets, then depth closing ones: nested_arrays(2) is "[[]]". Inside a
// wrapping object the deepest array sits at level depth plus one.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// One failing case: the reader to call, its input and the full error text it must give.
struct RejectedDocument {
  Reader reader;
  std::string document;
  std::string error;
};

// Nesting is counted in levels from the outermost value, skipped values included; 127 levels pass
// and the 128th fails. In {"x": plus nested_arrays(127), the object is level 1, and the 127th
// bracket, at column 5 + 127 = 132, opens level 128. Under "files" the prefix is 15 characters and
// reaches level 3, so the 125th bracket, at column 140, is again level 128. Out-of-range numbers
// fail only where a field reads them: the skipped "x" holds 1e400 too, yet the error points at
// column 26, inside baseUrl's value.
const std::vector<RejectedDocument> rejected_documents = {
    // Document level.
    {Reader::manifest, "", "EOF while parsing a value at line 1 column 0"},
    {Reader::manifest, " \n\t\r ", "EOF while parsing a value at line 2 column 3"},
    {Reader::manifest, "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {Reader::manifest, "\f{}", "expected value at line 1 column 1"},
    {Reader::manifest, "{} x", "trailing characters at line 1 column 4"},
    {Reader::manifest, "{}{}", "trailing characters at line 1 column 3"},
    {Reader::manifest, "{}\n\n  0", "trailing characters at line 3 column 3"},
    {Reader::manifest, "null", "invalid type: null, expected struct Manifest at line 1 column 4"},
    {Reader::manifest, "\"x\"", "invalid type: string \"x\", expected struct Manifest at line 1 column 3"},
    {Reader::game_file, "5", "invalid type: integer `5`, expected struct GameFile at line 1 column 1"},
    {Reader::download_state, "true", "invalid type: boolean `true`, expected struct DownloadState at line 1 column 4"},
    {Reader::server_info, "-1.5", "invalid type: floating point `-1.5`, expected struct ServerInfo at line 1 column 4"},
    {Reader::server_config, "\"\"", "invalid type: string \"\", expected struct ServerConfig at line 1 column 2"},
    // Syntax.
    {Reader::manifest, "{", "EOF while parsing an object at line 1 column 1"},
    {Reader::manifest, "{\"files\":[", "EOF while parsing a list at line 1 column 10"},
    {Reader::manifest, "{\"baseUrl\":\"abc", "EOF while parsing a string at line 1 column 15"},
    {Reader::manifest, "{\"baseUrl\" \"a\"}", "expected `:` at line 1 column 12"},
    {Reader::manifest, "{\"baseUrl\":\"a\" \"b\":1}", "expected `,` or `}` at line 1 column 16"},
    {Reader::manifest, "{baseUrl:1}", "key must be a string at line 1 column 2"},
    {Reader::manifest, "{\"x\":[1 2]}", "expected `,` or `]` at line 1 column 9"},
    {Reader::manifest, "{\"files\":tru}", "expected ident at line 1 column 13"},
    {Reader::manifest, "{\"x\":01}", "invalid number at line 1 column 7"},
    {Reader::manifest, "{\"x\":1.}", "invalid number at line 1 column 8"},
    {Reader::manifest, "{\"x\":1e}", "invalid number at line 1 column 8"},
    {Reader::manifest, "{\"x\":-}", "invalid number at line 1 column 7"},
    {Reader::manifest, "{\"x\":+1}", "expected value at line 1 column 6"},
    {Reader::manifest, "{\"files\":[],}", "trailing comma at line 1 column 13"},
    {Reader::manifest, "[[],]", "trailing comma at line 1 column 5"},
    {Reader::manifest, "{\"x\":[1,]}", "trailing comma at line 1 column 9"},
    {Reader::manifest, "{\"baseUrl\":\"a\nb\"}",
     "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {Reader::manifest, "{\"baseUrl\":\"a\\qb\"}", "invalid escape at line 1 column 15"},
    {Reader::manifest, "{\"baseUrl\":\"\\u12G4\"}", "invalid escape at line 1 column 18"},
    {Reader::manifest, "{\"baseUrl\":\"\\udc00\"}", "lone trailing surrogate in hex escape at line 1 column 18"},
    {Reader::manifest, "{\"baseUrl\":\"\\uDFAA\"}", "lone trailing surrogate in hex escape at line 1 column 18"},
    {Reader::manifest, "{\"baseUrl\":\"\\ud800x\"}", "unexpected end of hex escape at line 1 column 19"},
    {Reader::manifest, "{\"baseUrl\":\"\\ud800\\u0041\"}",
     "lone leading surrogate in hex escape at line 1 column 24"},
    {Reader::manifest, "{\"x\":1e400,\"baseUrl\":1e400}", "number out of range at line 1 column 26"},
    {Reader::manifest, "{\"baseUrl\":0.0001e500}", "number out of range at line 1 column 21"},
    {Reader::manifest, "{\"baseUrl\":1" + std::string(400, '0') + "e-80}", "number out of range at line 1 column 416"},
    // Nesting: the outermost value is the first level, skipped values count.
    {Reader::manifest, "{\"x\":" + nested_arrays(127) + "}", "recursion limit exceeded at line 1 column 132"},
    {Reader::manifest, "{\"files\":[{\"x\":" + nested_arrays(125) + "}]}",
     "recursion limit exceeded at line 1 column 140"},
    // Null is never an absent key.
    {Reader::manifest, "{\"files\":null}", "invalid type: null, expected a sequence at line 1 column 13"},
    {Reader::manifest, "{\"baseUrl\":null}", "invalid type: null, expected a string at line 1 column 15"},
    {Reader::manifest, "{\"lastUpdated\":null}", "invalid type: null, expected a string at line 1 column 19"},
    {Reader::manifest, "{\"files\":{}}", "invalid type: map, expected a sequence at line 1 column 9"},
    {Reader::manifest, "{\"files\":[null]}", "invalid type: null, expected struct GameFile at line 1 column 14"},
    // Entries of "files".
    {Reader::manifest, "{\"files\":[[\"a\",1]]}",
     "invalid length 2, expected struct GameFile with 3 elements at line 1 column 17"},
    {Reader::manifest, "{\"files\":[[\"a\",1,\"h\",\"x\"]]}", "trailing characters at line 1 column 22"},
    {Reader::manifest, "{\"files\":[{}]}", "missing field `path` at line 1 column 12"},
    {Reader::manifest, "{\"files\":[{\"hash\":\"h\"}]}", "missing field `path` at line 1 column 22"},
    {Reader::manifest, "{\"files\":[{\"path\":\"a\",\"hash\":\"h\"}]}",
     "missing field `size` at line 1 column 33"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":12.0,\"hash\":\"h\"}",
     "invalid type: floating point `12.0`, expected u64 at line 1 column 23"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":\"12\",\"hash\":\"h\"}",
     "invalid type: string \"12\", expected u64 at line 1 column 23"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":-1,\"hash\":\"h\"}",
     "invalid value: integer `-1`, expected u64 at line 1 column 21"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":18446744073709551616,\"hash\":\"h\"}",
     "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 39"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":-0,\"hash\":\"h\"}",
     "invalid type: floating point `-0.0`, expected u64 at line 1 column 21"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":1e3,\"hash\":\"h\"}",
     "invalid type: floating point `1000.0`, expected u64 at line 1 column 22"},
    // Too small for a double: rounds to zero, still a floating-point number.
    {Reader::game_file, "{\"path\":\"a\",\"size\":1e-400,\"hash\":\"h\"}",
     "invalid type: floating point `0.0`, expected u64 at line 1 column 25"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":-1e-400,\"hash\":\"h\"}",
     "invalid type: floating point `-0.0`, expected u64 at line 1 column 26"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":0." + std::string(400, '0') + "1,\"hash\":\"h\"}",
     "invalid type: floating point `0.0`, expected u64 at line 1 column 422"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":1" + std::string(400, '0') + "e-800,\"hash\":\"h\"}",
     "invalid type: floating point `0.0`, expected u64 at line 1 column 425"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":null,\"hash\":\"h\"}",
     "invalid type: null, expected u64 at line 1 column 23"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":true,\"hash\":\"h\"}",
     "invalid type: boolean `true`, expected u64 at line 1 column 23"},
    {Reader::game_file, "{\"path\":\"a\",\"size\":1,\"path\":\"a\"}", "duplicate field `path` at line 1 column 27"},
    // DownloadState: required keys reported in declaration order.
    {Reader::download_state, "{}", "missing field `install_path` at line 1 column 2"},
    {Reader::download_state, "{\"install_path\":\"p\"}", "missing field `complete` at line 1 column 20"},
    {Reader::download_state, "{\"complete\":true}", "missing field `install_path` at line 1 column 17"},
    {Reader::download_state, "[\"p\"]",
     "invalid length 3, expected struct DownloadState with 5 elements at line 1 column 5"},
    {Reader::download_state, "[]",
     "invalid length 0, expected struct DownloadState with 5 elements at line 1 column 2"},
    {Reader::download_state, "{\"install_path\":\"p\",\"complete\":true,\"complete\":true}",
     "duplicate field `complete` at line 1 column 46"},
    {Reader::download_state, "{\"complete\":true,\"complete\" :1,\"install_path\":\"p\"}",
     "duplicate field `complete` at line 1 column 28"},
    {Reader::download_state, "{\"server_type\":\"\",\"install_path\":\"p\",\"server_type\":\"\"}",
     "duplicate field `server_type` at line 1 column 50"},
    {Reader::download_state, "{\"install_path\":\"p\",\"complete\":1}",
     "invalid type: integer `1`, expected a boolean at line 1 column 32"},
    {Reader::download_state, "{\"install_path\":\"p\",\"complete\":false,\"completed_files\":[1]}",
     "invalid type: integer `1`, expected a string at line 1 column 57"},
    {Reader::download_state, "{\"install_path\":\"p\",\"complete\":false,\"completed_files\":\"a.tre\"}",
     "invalid type: string \"a.tre\", expected a sequence at line 1 column 62"},
    {Reader::download_state, "{\"install_path\":\"p\",\"complete\":false,\"manifest\":null}",
     "invalid type: null, expected struct Manifest at line 1 column 52"},
    {Reader::download_state, "{\"Install_path\":\"p\",\"complete\":false}",
     "missing field `install_path` at line 1 column 37"},
    // Ports.
    {Reader::server_info, "{\"login_address\":\"a\",\"login_port\":65536,\"manifest_url\":\"u\"}",
     "invalid value: integer `65536`, expected u16 at line 1 column 39"},
    {Reader::server_info, "{\"login_address\":\"a\",\"login_port\":-1,\"manifest_url\":\"u\"}",
     "invalid value: integer `-1`, expected u16 at line 1 column 36"},
    {Reader::server_info, "{\"login_address\":\"a\",\"login_port\":44453.0,\"manifest_url\":\"u\"}",
     "invalid type: floating point `44453.0`, expected u16 at line 1 column 41"},
    {Reader::server_info, "{\"login_address\":\"a\",\"login_port\":\"44453\",\"manifest_url\":\"u\"}",
     "invalid type: string \"44453\", expected u16 at line 1 column 41"},
    {Reader::server_info, "[\"a\"]", "invalid length 1, expected struct ServerInfo with 3 elements at line 1 column 5"},
    {Reader::server_info, "[\"a\",1,\"u\",\"x\"]", "trailing characters at line 1 column 12"},
    {Reader::server_config, "[]", "invalid length 0, expected struct ServerConfig with 3 elements at line 1 column 2"},
    {Reader::server_config, "{\"test\":[\"a\",1,\"u\"],\"development\":[\"a\",1,\"u\"]}",
     "missing field `live` at line 1 column 46"},
    {Reader::server_config, "{\"test\":null}", "invalid type: null, expected struct ServerInfo at line 1 column 12"},
    // Strings must be well-formed UTF-8.
    {Reader::manifest_bytes, "{\"baseUrl\":\"\xFF\"}", "invalid unicode code point at line 1 column 14"},
    {Reader::manifest_bytes, "{\"x\":[\"\xC0\xAF\"]}", "invalid unicode code point at line 1 column 10"},
    {Reader::manifest_bytes, "{\"\xED\xA0\x80\":1}", "invalid unicode code point at line 1 column 6"},
};

TEST(ModelJson, RejectedDocumentsFailWithTheReadersText) {
  // The loop has no index, so the document is printed with a failure to name the row.
  for (const auto& row : rejected_documents)
    EXPECT_EQ(read_with(row.reader, row.document), row.error) << row.document;
}

// One passing case: the input and the value the reader must build from it; T needs operator==
// because expect_reads compares with it.
template <class T>
struct AcceptedDocument {
  std::string document;
  T expected;
};

template <class T>
void expect_reads(Result<T> (*parse)(std::string_view), const std::vector<AcceptedDocument<T>>& rows) {
  for (const auto& row : rows) {
    const auto result = parse(row.document);
    // On a failed read ASSERT_TRUE returns from expect_reads at once, so value() below runs only
    // on success and later rows go untried.
    ASSERT_TRUE(result) << row.document << ": " << result.error();
    // A mismatch reports only the document, not the two values, so a failing row shows the input
    // and no diff.
    EXPECT_TRUE(result.value() == row.expected) << row.document;
  }
}

TEST(ModelJson, AcceptedManifests) {
  // One entry reused so rows can compare whole file lists, a repeated entry included.
  const GameFile a{"a.tre", 12, "ab"};
  // Rows show that an empty object or an empty array gives the default manifest, that snake_case
  // keys are ignored, that a manifest or a file may be a positional array, that keys come in any
  // order, that duplicate file entries are kept and the largest u64 size is read, that unknown
  // keys are skipped even when repeated, out of range or holding a surrogate pair, and that
  // escapes decode to UTF-8 bytes, a NUL included. Under an object 126 nested arrays reach level
  // 127 and pass, as do 124 inside a file entry.
  expect_reads<Manifest>(
      parse_manifest,
      {
          {"{}", {}},
          {" [] \n", {}},
          {"{\"base_url\":\"x\",\"last_updated\":\"y\"}", {}},
          {"[[[\"a.tre\",12,\"ab\"]],\"b\"]", {{a}, "b", ""}},
          {"{\"lastUpdated\":\"d\",\"files\":[{\"size\":12,\"hash\":\"ab\",\"mtime\":[1,{\"y\":null}],\"path\":\"a.tre\"}],"
           "\"baseUrl\":\"http://h/\"}",
           {{a}, "http://h/", "d"}},
          {"{\"files\":[[\"a.tre\",12,\"ab\"],[\"a.tre\",12,\"ab\"]]}", {{a, a}, "", ""}},
          {"{\"files\":[[\"\",18446744073709551615,\"\"]]}", {{{"", 18446744073709551615u, ""}}, "", ""}},
          {"{\"x\":1,\"x\":[],\"y\":1e400,\"z\":-0,\"w\":\"\\ud800\\udc00\"}", {}},
          {"{\"baseUrl\":\"\\u00e9\\ud83d\\ude00\\n\\/\\\"\\\\\\b\\f\\r\\t\\u0000\"}",
           {{}, "\xC3\xA9\xF0\x9F\x98\x80\n/\"\\\b\f\r\t" + std::string(1, '\0'), ""}},
          {"{\"x\":" + nested_arrays(126) + "}", {}},
          {"{\"files\":[{\"x\":" + nested_arrays(124) + ",\"path\":\"a\",\"size\":1,\"hash\":\"h\"}]}", {{{"a", 1, "h"}}, "", ""}},
          {"{\"baseUrl\":\"\xC3\xA9\xF0\x9F\x98\x80\"}", {{}, "\xC3\xA9\xF0\x9F\x98\x80", ""}},
      });
  // The bytes reader takes the same well-formed multi-byte text; the table shows it refusing
  // ill-formed UTF-8 even in keys and in skipped values.
  expect_reads<Manifest>(parse_manifest_bytes, {{"{\"baseUrl\":\"\xC3\xA9\"}", {{}, "\xC3\xA9", ""}}});
}

// Rows show that only install_path and complete are required, with the rest defaulting, and that
// the positional form follows field order: install_path, completed_files, manifest, complete,
// server_type. Four elements are enough, an empty array reads as the default manifest, and a
// "complete" nested in an unknown key is skipped, not a duplicate.
TEST(ModelJson, AcceptedDownloadStates) {
  expect_reads<DownloadState>(
      parse_download_state,
      {
          {"{\"install_path\":\"p\",\"complete\":true}", {"p", {}, {}, true, ""}},
          {"{\"complete\":false,\"completed_files\":[\"a.tre\",\"b.tre\"],\"install_path\":\"D:\\\\Games\","
           "\"server_type\":\"test\"}",
           {"D:\\Games", {"a.tre", "b.tre"}, {}, false, "test"}},
          {"[\"p\",[\"a\"],{\"baseUrl\":\"b\"},true,\"live\"]", {"p", {"a"}, {{}, "b", ""}, true, "live"}},
          {"[\"p\",[],[],false]", {"p", {}, {}, false, ""}},
          {"{\"install_path\":\"\",\"complete\":false,\"extra\":{\"complete\":1}}", {"", {}, {}, false, ""}},
      });
}

// The port accepts 65535, the largest u16, and 0. ServerConfig reads live, test and development by
// name and ignores staging, which is given as an empty object and not checked.
TEST(ModelJson, AcceptedServerConfigs) {
  const ServerInfo info{"10.0.0.1", 65535, "http://h:8080/manifest.json"};
  expect_reads<ServerInfo>(parse_server_info,
                           {{"{\"login_address\":\"10.0.0.1\",\"login_port\":65535,"
                             "\"manifest_url\":\"http://h:8080/manifest.json\"}",
                             info},
                            {"[\"a\",0,\"\"]", {"a", 0, ""}}});
  // The writer's own text is fed back as each entry, so reader and writer are checked against each
  // other whatever form the writer uses.
  const std::string info_text = serialize_server_info(info);
  expect_reads<ServerConfig>(parse_server_config,
                             {{"{\"live\":" + info_text + ",\"test\":" + info_text + ",\"development\":" + info_text +
                                   ",\"staging\":{}}",
                               {info, info, info}}});
}

// Round trip with values that need escaping: quotes and backslashes in the path, a tab, multi-byte
// UTF-8, a hex hash and the largest u64 size.
TEST(ModelJson, ReadersAreTheInverseOfTheWriters) {
  const DownloadState state{"C:\\Games\\\"x\"",
                            {"a.tre", "d\xC3\xA9j\xC3\xA0/b.tre"},
                            {{{"a.tre", 1, "00ff"}, {"sub/b\tc.tre", 18446744073709551615u, ""}}, "http://h/", "2024"},
                            true,
                            "development"};
  // Both forms go through one reader, so the indented form's newlines and spaces must read as
  // ordinary JSON whitespace.
  for (auto form : {JsonForm::compact, JsonForm::indented}) {
    const auto result = parse_download_state(serialize_download_state(state, form));
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result.value() == state);
  }
}

// Compact output has no spaces, writes keys in field order and every field even when empty, with
// the manifest keys in camelCase and the others in snake_case.
TEST(ModelJson, CompactForms) {
  const DownloadState minimal{"p", {}, {}, true, ""};
  EXPECT_EQ(serialize_download_state(minimal, JsonForm::compact),
            R"({"install_path":"p","completed_files":[],"manifest":{"files":[],"baseUrl":"","lastUpdated":""},)"
            R"("complete":true,"server_type":""})");
  EXPECT_EQ(serialize_manifest({{{"a", 1, "h"}, {"b", 2, "i"}}, "u", "d"}, JsonForm::compact),
            R"({"files":[{"path":"a","size":1,"hash":"h"},{"path":"b","size":2,"hash":"i"}],)"
            R"("baseUrl":"u","lastUpdated":"d"})");
  // The progress writers take no form argument and give compact text.
  EXPECT_EQ(serialize_download_progress({"a.tre", 5, 10, 1, 3}),
            R"({"file_name":"a.tre","bytes_downloaded":5,"total_bytes":10,"current_file":1,"total_files":3})");
  // The largest u64 is written as plain digits, never in floating-point form.
  EXPECT_EQ(serialize_verify_progress({"a.tre", 2, 18446744073709551615u}),
            R"({"file_name":"a.tre","current_file":2,"total_files":18446744073709551615})");
}

TEST(ModelJson, StringsEscapeOnlyQuotesBackslashesAndControls) {
  const GameFile file{"a\nb/\xC3\xA9\x1F\x7F\"\\\b\f\r\t", 0, ""};
  // Adjacent literals concatenate: the raw strings keep their backslashes literal, and the plain
  // literals carry the bytes that must appear unescaped.
  const std::string escaped = R"("a\nb/)" "\xC3\xA9" R"(\u001f)" "\x7F" R"(\"\\\b\f\r\t")";
  EXPECT_EQ(serialize_game_file(file, JsonForm::compact), R"({"path":)" + escaped + R"(,"size":0,"hash":""})");
  // Indented output uses two spaces per level, a space after each colon, and no newline after the
  // closing brace.
  EXPECT_EQ(serialize_game_file(file, JsonForm::indented),
            "{\n  \"path\": " + escaped + ",\n  \"size\": 0,\n  \"hash\": \"\"\n}");
}

// serialize_server_config takes no form argument and writes indented text, its entries in the
// order test, development, live, each an object one level deeper.
TEST(ModelJson, IndentedForms) {
  const ServerInfo test{"10.0.0.1", 44453, "http://10.0.0.1:8080/manifest.json"};
  const ServerInfo live{"live.example", 1, "http://live.example:8080/manifest.json"};
  EXPECT_EQ(serialize_server_config({test, test, live}),
            "{\n"
            "  \"test\": {\n"
            "    \"login_address\": \"10.0.0.1\",\n"
            "    \"login_port\": 44453,\n"
            "    \"manifest_url\": \"http://10.0.0.1:8080/manifest.json\"\n"
            "  },\n"
            "  \"development\": {\n"
            "    \"login_address\": \"10.0.0.1\",\n"
            "    \"login_port\": 44453,\n"
            "    \"manifest_url\": \"http://10.0.0.1:8080/manifest.json\"\n"
            "  },\n"
            "  \"live\": {\n"
            "    \"login_address\": \"live.example\",\n"
            "    \"login_port\": 1,\n"
            "    \"manifest_url\": \"http://live.example:8080/manifest.json\"\n"
            "  }\n"
            "}");
  // An empty list stays [] on one line, and an empty manifest still writes all three of its keys.
  EXPECT_EQ(serialize_download_state({"p", {}, {}, false, ""}, JsonForm::indented),
            "{\n"
            "  \"install_path\": \"p\",\n"
            "  \"completed_files\": [],\n"
            "  \"manifest\": {\n"
            "    \"files\": [],\n"
            "    \"baseUrl\": \"\",\n"
            "    \"lastUpdated\": \"\"\n"
            "  },\n"
            "  \"complete\": false,\n"
            "  \"server_type\": \"\"\n"
            "}");
  // A non-empty array puts each element on its own line, two spaces deeper than its key, and
  // closes at the key's depth.
  EXPECT_EQ(serialize_download_state({"p", {"a", "b"}, {{{"a", 1, "h"}}, "u", "d"}, true, "test"}, JsonForm::indented),
            "{\n"
            "  \"install_path\": \"p\",\n"
            "  \"completed_files\": [\n"
            "    \"a\",\n"
            "    \"b\"\n"
            "  ],\n"
            "  \"manifest\": {\n"
            "    \"files\": [\n"
            "      {\n"
            "        \"path\": \"a\",\n"
            "        \"size\": 1,\n"
            "        \"hash\": \"h\"\n"
            "      }\n"
            "    ],\n"
            "    \"baseUrl\": \"u\",\n"
            "    \"lastUpdated\": \"d\"\n"
            "  },\n"
            "  \"complete\": true,\n"
            "  \"server_type\": \"test\"\n"
            "}");
}

}  // namespace
