/*
 * Wraps one OpenSSL digest context per Sha256 object: construction starts a message, update feeds
 * bytes, and finish_hex ends the message and at once starts the next, so one hasher serves a
 * sequence of messages.
 */
#include "utils/sha256_hasher.hpp"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace {

const EVP_MD* sha256_digest() {
  // Fetched once per process; a failed fetch stays null, so every later call throws.
  static EVP_MD* const digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (!digest) throw std::runtime_error("OpenSSL provides no SHA256");
  return digest;
}

void start_message(EVP_MD_CTX* context) {
  if (EVP_DigestInit_ex2(context, sha256_digest(), nullptr) != 1) throw std::runtime_error("SHA256 init failed");
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_) throw std::bad_alloc();
  start_message(context_);
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::update(std::string_view bytes) {
  if (EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) throw std::runtime_error("SHA256 update failed");
}

std::string Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_, digest, &length) != 1) throw std::runtime_error("SHA256 final failed");
  // Restarting here is what lets a caller drop a partial message by finishing it and ignoring the
  // result.
  start_message(context_);
  static constexpr char hex[] = "0123456789abcdef";
  // Two hex characters per digest byte: 32 bytes give 64.
  std::string text(length * 2, '\0');
  for (unsigned int i = 0; i < length; ++i) {
    text[2 * i] = hex[digest[i] >> 4];
    text[2 * i + 1] = hex[digest[i] & 0x0F];
  }
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish_hex();
}
