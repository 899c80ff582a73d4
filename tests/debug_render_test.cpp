/*
 * Checks debug_quote and debug_render against expected text. Quoting escapes quotes, backslashes
 * and control characters with backslashes. Rendering covers vectors, optionals, pairs and
 * DownloadState records, using None, Some(...) and field-named braces.
 */
#include "game_files/debug_render.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DebugRender, QuotedTexts) {
  const struct {
    std::string text;
    std::string quoted;
  } rows[] = {
      {"", R"("")"},
      {R"(C:\Games\"x")", R"("C:\\Games\\\"x\"")"},
      {std::string("\t\r\n\0", 4), R"("\t\r\n\0")"},
      {"\x01\x1F\x7F", R"("\u{1}\u{1f}\u{7f}")"},
      {"/d\xC3\xA9j\xC3\xA0 vu \xF0\x9F\x98\x80", "\"/d\xC3\xA9j\xC3\xA0 vu \xF0\x9F\x98\x80\""},
      {"a\xE2\x80\xAE" "b\xC2\x85", R"("a\u{202e}b\u{85}")"},
      {"a\xFF\xC3", R"("a\xFF\xC3")"},
  };
  for (const auto& row : rows) EXPECT_EQ(debug_quote(row.text), row.quoted);
}

TEST(DebugRender, Records) {
  EXPECT_EQ(debug_render(std::vector<std::string>{}), "[]");
  EXPECT_EQ(debug_render(std::vector<std::string>{"a", "b\"c"}), R"(["a", "b\"c"])");
  EXPECT_EQ(debug_render(std::optional<std::vector<std::string>>{}), "None");
  EXPECT_EQ(debug_render(std::optional{std::vector<std::string>{}}), "Some([])");
  EXPECT_EQ(debug_render(std::optional<std::vector<std::string>>{{"a\\b"}}), R"(Some(["a\\b"]))");
  EXPECT_EQ(debug_render(std::vector<std::pair<std::string, std::string>>{{"A.tre", "a.tre"}, {"x\\y", "x/y"}}),
            R"([("A.tre", "a.tre"), ("x\\y", "x/y")])");
  // Fields print in declaration order, the nested Manifest is rendered the same way, and an empty
  // files list prints as [].
  EXPECT_EQ(debug_render(DownloadState{"C:\\Games", {}, {}, false, ""}),
            R"(DownloadState { install_path: "C:\\Games", completed_files: [], manifest: Manifest { files: [], )"
            R"(base_url: "", last_updated: "" }, complete: false, server_type: "" })");
  EXPECT_EQ(debug_render(DownloadState{"p", {"a", "b"}, {{{"a", 1, "h"}, {"b", 2, "i"}}, "u", "d"}, true, "test"}),
            R"(DownloadState { install_path: "p", completed_files: ["a", "b"], manifest: Manifest { files: )"
            R"([GameFile { path: "a", size: 1, hash: "h" }, GameFile { path: "b", size: 2, hash: "i" }], )"
            R"(base_url: "u", last_updated: "d" }, complete: true, server_type: "test" })");
}

}  // namespace
