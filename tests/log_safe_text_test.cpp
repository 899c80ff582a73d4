/*
 * Tests sanitize_url, sanitize_url_for_log and truncate_string. The expected results show
 * sanitize_url parsing the input as an absolute URL and serialising it with standard URL rules:
 * lowercased scheme and special-scheme host, default ports dropped, dot segments resolved,
 * backslashes read as slashes, international hosts converted and IP addresses written in canonical
 * form. It then redacts query values and a password, and rebuilds the query so a repeated name
 * keeps its last value; anything it cannot parse becomes "[INVALID_URL]". truncate_string cuts at
 * a byte budget without splitting a UTF-8 character and appends "...".
 */
#include "utils/log_safe_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plain char pointers, so the table can hold literals with raw UTF-8 bytes.
struct SanitizeCase {
  const char* input;
  const char* expected;
};

class SanitizeUrl : public testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeUrl, GivesTheExpectedText) { EXPECT_EQ(sanitize_url(GetParam().input), GetParam().expected); }

// A value is redacted when its decoded, lower-cased name contains a sensitive word. That is why
// "monkey" and "author" are redacted too, and why "%74oken" is matched and then written as
// "token".
INSTANTIATE_TEST_SUITE_P(
    Cases, SanitizeUrl,
    testing::Values(
        // Serialisation without a query.
        SanitizeCase{"http://h/manifest.json", "http://h/manifest.json"},
        SanitizeCase{"HTTP://H:80/a", "http://h/a"},
        SanitizeCase{"https://Example.COM:443", "https://example.com/"},
        SanitizeCase{"http://h:8080/a/./b/../c", "http://h:8080/a/c"},
        SanitizeCase{"  http://h/a b\t\n  ", "http://h/a%20b"},
        SanitizeCase{"http:\\\\h\\x\\y", "http://h/x/y"},
        SanitizeCase{"http://h/caf\xC3\xA9", "http://h/caf%C3%A9"},
        SanitizeCase{"http://b\xC3\xBC" "cher.example/", "http://xn--bcher-kva.example/"},
        SanitizeCase{"http://0x7f.1/", "http://127.0.0.1/"},
        SanitizeCase{"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
        SanitizeCase{"custom://Host/p?a=1", "custom://Host/p?a=1"},
        SanitizeCase{"http://h/m#top", "http://h/m#top"},
        // Redaction by the decoded, lower-cased name.
        SanitizeCase{"http://h:8080/m?token=abc", "http://h:8080/m?token=[REDACTED]"},
        SanitizeCase{"http://h:8080/m?Token=abc", "http://h:8080/m?Token=[REDACTED]"},
        SanitizeCase{"http://h:8080/m?api_key=abc", "http://h:8080/m?api_key=[REDACTED]"},
        SanitizeCase{"http://h:8080/m?Authorization=abc", "http://h:8080/m?Authorization=[REDACTED]"},
        SanitizeCase{"http://h:8080/m?x_secret_id=abc", "http://h:8080/m?x_secret_id=[REDACTED]"},
        SanitizeCase{"http://h:8080/m?passwordHint=abc", "http://h:8080/m?passwordHint=[REDACTED]"},
        SanitizeCase{"http://h:8080/m?monkey=abc", "http://h:8080/m?monkey=[REDACTED]"},
        SanitizeCase{"http://h:8080/m?author=abc", "http://h:8080/m?author=[REDACTED]"},
        SanitizeCase{"http://h/m?%74oken=abc", "http://h/m?token=[REDACTED]"},
        SanitizeCase{"http://h/m?api+key=abc", "http://h/m?api%20key=[REDACTED]"},
        SanitizeCase{"http://h/m?\xE2\x84\xAA" "ey=abc", "http://h/m?%E2%84%AAey=[REDACTED]"},
        SanitizeCase{"http://h/m?%E2%84%AAey=abc", "http://h/m?%E2%84%AAey=[REDACTED]"},
        SanitizeCase{"http://h/m?token=abc#top", "http://h/m?token=[REDACTED]#top"},
        SanitizeCase{"http://user:pw@h/m", "http://user:[REDACTED]@h/m"},
        SanitizeCase{"http://user@h/m", "http://user@h/m"},
        // Re-encoding through the query setter.
        SanitizeCase{"http://h/m?a=1&a=2", "http://h/m?a=2"},
        SanitizeCase{"http://h/m?flag", "http://h/m?flag="},
        SanitizeCase{"http://h/m?", "http://h/m"},
        SanitizeCase{"http://h/m?&&", "http://h/m"},
        SanitizeCase{"http://h/m?q=a+b", "http://h/m?q=a%20b"},
        SanitizeCase{"http://h/m?q=a%20b", "http://h/m?q=a%20b"},
        SanitizeCase{"http://h/m?q=x%26y", "http://h/m?q=x&y"},
        SanitizeCase{"http://h/m?q=caf%C3%A9", "http://h/m?q=caf%C3%A9"},
        SanitizeCase{"http://h/m?q=caf\xC3\xA9", "http://h/m?q=caf%C3%A9"},
        SanitizeCase{"http://h/m?q=%FF", "http://h/m?q=%EF%BF%BD"},
        SanitizeCase{"http://h/m?q=%22%27%23%3C", "http://h/m?q=%22%27%23%3C"},
        // Not absolute URLs.
        SanitizeCase{"manifest.json", "[INVALID_URL]"}, SanitizeCase{"", "[INVALID_URL]"},
        SanitizeCase{"http://", "[INVALID_URL]"}, SanitizeCase{"http://h:65536/", "[INVALID_URL]"},
        SanitizeCase{"http://h:8x/", "[INVALID_URL]"}, SanitizeCase{"http://a b/", "[INVALID_URL]"},
        SanitizeCase{"http://u@/", "[INVALID_URL]"}, SanitizeCase{"http://[::1/", "[INVALID_URL]"},
        SanitizeCase{"http://1.2.3.256/", "[INVALID_URL]"}, SanitizeCase{"/relative/path", "[INVALID_URL]"}));

// The pair keeps the place of the first "v" but takes the value of the last.
TEST(SanitizeUrl, KeepsEveryPairWithTheLastValueOfARepeatedName) {
  EXPECT_EQ(sanitize_url("http://h/m?v=1&mode=full&v=3"), "http://h/m?v=3&mode=full");
}

TEST(SanitizeUrlForLog, CapsAtOneHundredBytes) {
  const std::string prefix = "http://h/";
  std::string at_limit = prefix + std::string(100 - prefix.size(), 'a');
  std::string over_limit = at_limit + "b";
  EXPECT_EQ(sanitize_url_for_log(at_limit), at_limit);
  // Over the cap, the first 97 bytes are kept and "..." is added, so the result is again 100
  // bytes.
  EXPECT_EQ(sanitize_url_for_log(over_limit), at_limit.substr(0, 97) + "...");
  EXPECT_EQ(sanitize_url_for_log("not a url"), "[INVALID_URL]");
}

TEST(TruncateString, CutsAtTheByteBudget) {
  // Any cut appends "..."; a budget at least as long as the text returns it unchanged.
  EXPECT_EQ(truncate_string("abcdef", 3), "abc...");
  EXPECT_EQ(truncate_string("abcdef", 6), "abcdef");
  EXPECT_EQ(truncate_string("abcdef", 0), "...");
  // A budget of 2 ends inside the two-byte character, so the character is dropped whole and only
  // "a" remains.
  EXPECT_EQ(truncate_string("a\xC3\xA9", 2), "a...");
}

// Every multi-byte character, cut at every byte inside it, is kept whole or dropped whole.
TEST(TruncateString, NeverSplitsACharacter) {
  const std::vector<std::string> characters = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (const auto& character : characters) {
    const std::string text = "ab" + character + "cd";
    // Budgets run from 2, just "ab", up to 2 plus the character's length. Only the last one keeps
    // the character, and the text is still cut before "cd".
    for (std::size_t budget = 2; budget <= 2 + character.size(); ++budget) {
      std::string expected = budget == 2 + character.size() ? "ab" + character + "..." : "ab...";
      EXPECT_EQ(truncate_string(text, budget), expected) << character.size() << "-byte character, budget " << budget;
    }
  }
}

TEST(TruncateString, CutsStrayContinuationBytesWhereTheBudgetEnds) {
  // Without a lead byte before them, backing off stops at once, so exactly four bytes are kept
  // rather than the text being emptied.
  EXPECT_EQ(truncate_string(std::string(10, '\x80'), 4), std::string(4, '\x80') + "...");
}

}  // namespace
