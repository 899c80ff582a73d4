// Incremental SHA-256 over OpenSSL EVP, for hashing bytes as they stream by
// (sha256.hpp hashes a file already on disk).
// The digest implementation is fetched once per process and each hasher's
// context is reused across messages, so hashing many files costs no set-up.
#pragma once

#include <string>
#include <string_view>

struct evp_md_ctx_st;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything given since construction or the last finish, as
  // 64 lower-case hex characters; the hasher then starts a new message.
  std::string finish_hex();

 private:
  evp_md_ctx_st* context_;
};

// The lower-case hex SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);
