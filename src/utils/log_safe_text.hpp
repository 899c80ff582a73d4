// Texts made fit for diagnostic lines and reports. None of these fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The URL with the values of credential-like query parameters (names holding
// "token", "key", "password", "secret" or "auth" in any case) and any
// user-info password replaced by "[REDACTED]", serialised as browsers do
// (always ASCII); "[INVALID_URL]" when the text is not an absolute URL.
std::string sanitize_url(std::string_view url);

// sanitize_url, cut to its first 97 bytes plus "..." when longer than 100.
std::string sanitize_url_for_log(std::string_view url);

// The text unchanged when it fits in max_bytes; otherwise its longest prefix
// of whole UTF-8 characters within max_bytes, followed by "...".
std::string truncate_string(std::string_view text, std::size_t max_bytes);
