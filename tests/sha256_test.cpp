/*
 * Checks sha256_file_hex, which hashes a file on disk, against fixed digests, and checks that open
 * and read failures come back as OS error texts. Sizes sit one below, at and one above 8,192 and
 * 262,144 bytes, plus one past 1,048,576. This makes input that ends exactly on those sizes, and
 * leftovers beyond them, both get hashed.
 */
#include "utils/sha256.hpp"

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace {

// Bytes 0..250 repeating: no period that lines up with a read size.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

struct KnownDigest {
  std::string content;
  const char* hex;
};

TEST(Sha256FileHex, MatchesKnownDigestsAroundReadSizes) {
  const KnownDigest cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {pattern(8191), "a7ff4cc384f150c0763c051418a0084ded32bfa5863717ab5f35d3f43a5ffe1c"},
      {pattern(8192), "25df2449b2e5a35fea14e02a7158e283801a1069c9f84631b9a9dacb2f809a7f"},
      {pattern(8193), "7e3691790cd64b19d4edb1a80e988214515abeb53aa0f34ffbfe4b4bf405d120"},
      {pattern(262143), "067ccdeccdcd73938e58ab56ed6a497dbcf95163d4a2e7cb03ee232499dce995"},
      {pattern(262144), "31a1f9dea0169551092d05e8bf4a446228c8c3eb4c9b713c66adcb7fd53c89be"},
      {pattern(262145), "6a102a35ef13d267bf487c1520d82b4ff541787bc8c288ccf98aeebe7686016a"},
      {pattern(1048577), "5769f52bc3eef28afa39c6fc68cadb7d0bd69812ae3a3d71452f519ec3c7aa56"},
  };
  TempDir dir;
  for (const auto& known : cases) {
    // The same file name is rewritten for each case, so each digest covers only that case's
    // content.
    auto digest = sha256_file_hex(dir.write("file", known.content));
    ASSERT_TRUE(digest.ok()) << digest.error();
    EXPECT_EQ(digest.value(), known.hex) << "size " << known.content.size();
  }
}

TEST(Sha256FileHex, ReportsTheOsErrorOfOpenAndRead) {
  TempDir dir;
  auto missing = sha256_file_hex(dir.path() / "absent");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  // A directory path gives the is-a-directory text instead of a digest.
  auto directory = sha256_file_hex(dir.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(), "Is a directory (os error 21)");
}

}  // namespace
