// The embedded front end: request paths to keys, content types, decoding,
// script hashes; the brotli decoder on its own.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <random>

#include "app_context/brotli_stream.hpp"
#include "app_context/embedded_files.hpp"
#include "window_harness.hpp"

namespace {

// Checks the embedded front end from outside. serve maps a request path to a stored key, falling
// back to the page, sets the content type and decodes the file. get decodes one key afresh on each
// call, and script_hashes lists hashes of the page's scripts. Most tests share one EmbeddedAssets
// built from the test page's files, and one builds the real embedded set. The last two tests run
// brotli_decode directly on streams made by the brotli encoder, including stored, truncated and
// corrupt ones.
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Built once on first call and kept for the program's life, so every test reads the same assets;
// C++ runs the initialization of a function-local static only once, even across threads.
const EmbeddedAssets& test_page() {
  static const EmbeddedAssets assets(test_page_files);
  return assets;
}

// Folds success and failure into one string, so a failed serve shows its error text in the
// comparison instead of stopping the test.
std::string served_file(std::string_view path) {
  auto served = test_page().serve(path);
  return served ? text_of(served.value().bytes) : "error: " + served.error().text;
}

struct PathCase {
  std::string_view path;
  std::string_view key;  // the file that answers it
};

TEST(EmbeddedFilesTest, RequestPathsResolveToTheirFileOrThePage) {
  // Each case is checked against get of its key, so the table says which file answers a path, not
  // what its bytes are; unknown names, wrong case and bad escapes all get the page.
  const PathCase cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},  // ".html" is tried
      {"/assets/style.css", "/assets/style.css"},
      {"/assets/style.css/", "/assets/style.css"},
      {"/assets//style.css", "/assets/style.css"},
      {"/assets/%73tyle.css", "/assets/style.css"},  // percent-encoded key
      {"/Art.avo", "/Art.avo"},
      {"Art.avo", "/Art.avo"},
      {"/art.avo", "/index.html"},  // keys are case-sensitive
      {"/settings", "/index.html"},
      {"/assets/missing.js", "/index.html"},
      {"/%", "/index.html"},  // bad escapes stay literal and name no file
      {"/%4", "/index.html"},
      {"/%zz", "/index.html"},
  };
  // The expected side decodes the key with get, so this also holds serve and get to the same
  // bytes.
  for (const auto& c : cases)
    EXPECT_EQ(served_file(c.path), text_of(*test_page().get(c.key))) << "path " << c.path;
}

TEST(EmbeddedFilesTest, PathThatIsNotUtf8IsAnErrorNotACrash) {
  // %ff%fe decodes to the bytes 0xff 0xfe, which never occur in UTF-8, so serve reports bad_path
  // with the raw path instead of looking anything up.
  auto served = test_page().serve("/%ff%fe");
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error().text, "the request path is not valid UTF-8: /%ff%fe");
  EXPECT_EQ(served.error().kind, ServeError::bad_path);
}

TEST(EmbeddedFilesTest, ContentTypesAreExactAndPngIsToldByItsBytes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/", "text/html"},
      {"/assets/main.js", "text/javascript"},
      {"/assets/style.css", "text/css"},
      {"/Art.avo", "image/png"},
  };
  // Art.avo has no known extension, so image/png here can only come from the file's bytes.
  for (const auto& [path, mime] : cases) EXPECT_EQ(test_page().serve(path).value().mime, mime) << path;
}

TEST(EmbeddedFilesTest, EveryGetDecodesAnewToTheSameBytes) {
  for (auto key : test_page().keys()) {
    auto first = test_page().get(key), second = test_page().get(key);
    ASSERT_TRUE(first && second) << key;
    EXPECT_EQ(*first, *second) << key;
    // Equal bytes at different addresses show that get hands back a freshly decoded buffer each
    // time, not a shared one.
    EXPECT_NE(first->data(), second->data()) << key;
  }
  EXPECT_FALSE(test_page().get("/Index.html"));
}

// Builds the text a Content-Security-Policy uses for a script's hash: the SHA-256 of the bytes in
// base64, quoted with the sha256- prefix.
std::string csp_hash(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes.data(), bytes.size(), digest);
  // Base64 of a 32-byte digest is 44 characters, and EVP_EncodeBlock adds a NUL, so 64 bytes leave
  // room.
  unsigned char encoded[64];
  int length = EVP_EncodeBlock(encoded, digest, sizeof digest);
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(length)) + "'";
}

TEST(EmbeddedFilesTest, ScriptHashesNameTheOnDemandModuleFirstThenTheEntryScript) {
  const std::vector<std::string> expected = {csp_hash(*test_page().get("/assets/chunk.js")),
                                             csp_hash(*test_page().get("/assets/main.js"))};
  EXPECT_EQ(test_page().script_hashes("/index.html"), expected);
  // 44 base64 characters (one of them the '=' pad) plus the 8 of 'sha256- and the closing quote
  // give 53.
  for (const auto& hash : expected) EXPECT_EQ(hash.size(), 53u);
}

TEST(EmbeddedFilesTest, TheBuildEmbedsAPageWithItsScripts) {
  EmbeddedAssets front_end(embedded_front_end);
  auto page = front_end.serve("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page.value().mime, "text/html");
  EXPECT_FALSE(front_end.script_hashes("/index.html").empty());
}

TEST(BrotliStreamTest, RandomBytesRoundTripThroughUncompressedMetaBlocks) {
  std::vector<std::uint8_t> original(2 * 1024 * 1024);
  std::mt19937 random(7);
  for (auto& byte : original) byte = static_cast<std::uint8_t>(random());
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(original.size()));
  std::size_t stream_size = stream.size();
  ASSERT_TRUE(BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, original.size(), original.data(),
                                    &stream_size, stream.data()));
  stream.resize(stream_size);
  // The encoder stores bytes that won't shrink in uncompressed meta-blocks, whose headers make the
  // stream longer than the input; this check makes sure that path is the one being decoded.
  ASSERT_GT(stream.size(), original.size());  // random bytes don't compress: stored as they are

  auto decoded = brotli_decode(stream, stream.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.value(), original);
}

TEST(BrotliStreamTest, CorruptAndTruncatedStreamsAreErrors) {
  const std::string text = "the page, the page, the page";
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = stream.size();
  ASSERT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_TEXT, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, stream.data()));
  stream.resize(size);
  // Dropping only the last byte leaves a stream that starts well but ends early, which must give
  // the truncated error, not a partial result.
  EXPECT_EQ(brotli_decode(std::span(stream).first(size - 1), 0).error(), "brotli: truncated stream");
  std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff};
  // Only failure is required here; the error text is not checked.
  EXPECT_FALSE(brotli_decode(garbage, 0));
}

}  // namespace
