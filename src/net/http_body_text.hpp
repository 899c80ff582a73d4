// Turns the bytes of a response body into UTF-8 text by the charset that the
// content type names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 when no charset, UTF-8 or an unknown one is named; bytes that do not
// decode become U+FFFD, so decoding never fails.
std::string decode_body_text(std::string bytes, std::optional<std::string_view> content_type);
