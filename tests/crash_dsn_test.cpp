/*
 * Checks parse_crash_dsn on DSN texts it accepts and refuses. An accepted DSN yields its public
 * key, its optional secret and its original text, and crash_envelope_url turns it into the
 * envelope address. A refused DSN yields an error with a fixed prefix that never contains the key.
 */
#include "main/crash_dsn.hpp"

#include <gtest/gtest.h>

namespace {

// Public key placed before the @ in each case; the refused cases also check that it never shows up
// in the error text.
const std::string key = "0123456789abcdef0123456789abcdef";

struct ValidDsn {
  std::string dsn;
  std::string envelope_url;
  std::string secret;
};

struct InvalidDsn {
  std::string dsn;
  std::string error;
};

}  // namespace

TEST(CrashDsn, ValidFormsGiveTheEnvelopeUrl) {
  // The envelope URL keeps the scheme, host, port and any path before the project id, then adds
  // api/<id>/envelope/, so /sentry/relay/7 becomes /sentry/relay/api/7/envelope/. An upper-case
  // scheme comes back lower-case, and the text after a colon in the user part is the secret.
  const ValidDsn cases[] = {
      {"https://" + key + "@o1.ingest.example.io/4501", "https://o1.ingest.example.io/api/4501/envelope/", ""},
      {"http://" + key + "@127.0.0.1:9000/42", "http://127.0.0.1:9000/api/42/envelope/", ""},
      {"https://" + key + "@reports.example.org/sentry/relay/7", "https://reports.example.org/sentry/relay/api/7/envelope/", ""},
      {"HTTPS://" + key + ":s3cret@[::1]:8443/3", "https://[::1]:8443/api/3/envelope/", "s3cret"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.dsn);
    auto parsed = parse_crash_dsn(test.dsn);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().public_key, key);
    EXPECT_EQ(parsed.value().secret_key, test.secret);
    EXPECT_EQ(parsed.value().text, test.dsn);
    EXPECT_EQ(crash_envelope_url(parsed.value()), test.envelope_url);
  }
}

TEST(CrashDsn, InvalidFormsAreRefusedWithoutShowingTheDsn) {
  // A trailing slash after the id still counts as no project id, and a negative id counts as not a
  // number.
  const InvalidDsn cases[] = {
      {"https://o1.ingest.example.io/4501", "no public key"},
      {"https://@o1.ingest.example.io/4501", "no public key"},
      {"https://" + key + "@o1.ingest.example.io", "no project id"},
      {"https://" + key + "@o1.ingest.example.io/", "no project id"},
      {"https://" + key + "@o1.ingest.example.io/4501/", "no project id"},
      {"https://" + key + "@o1.ingest.example.io/project", "the project id is not a number"},
      {"https://" + key + "@o1.ingest.example.io/-1", "the project id is not a number"},
      {"ftp://" + key + "@o1.ingest.example.io/4501", "the scheme is not http or https"},
      {"https://" + key + "@/4501", "no host"},
      {"https://" + key + "@o1.ingest.example.io:99999/4501", "the port is not a number from 0 to 65535"},
      {"not a dsn " + key, "not an absolute URL"},
      {key, "not an absolute URL"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.dsn);
    auto parsed = parse_crash_dsn(test.dsn);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), "Invalid crash-report DSN: " + test.error);
    EXPECT_EQ(parsed.error().find(key), std::string::npos);
  }
}
