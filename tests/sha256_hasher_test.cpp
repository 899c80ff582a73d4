/*
 * Checks the in-memory SHA-256 helpers. sha256_hex is compared with two fixed digests. The
 * incremental Sha256 hasher is fed 7,777-byte pieces, the last of them shorter, and must match the
 * one-shot digest.
 */
#include "utils/sha256_hasher.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Sha256HasherTest, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256HasherTest, PiecesGiveTheDigestOfTheWholeAndTheHasherIsReusable) {
  const std::string text(100'000, 'q');
  Sha256 hasher;
  for (std::size_t offset = 0; offset < text.size(); offset += 7'777) hasher.update(std::string_view(text).substr(offset, 7'777));
  EXPECT_EQ(hasher.finish_hex(), sha256_hex(text));
  // finish_hex leaves the hasher ready for fresh input, so the next digest covers only "abc".
  hasher.update("abc");
  EXPECT_EQ(hasher.finish_hex(), sha256_hex("abc"));
}

}  // namespace
