// Turns the bytes of a response body into UTF-8 text by the charset that the
// content type names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The charset parameter of a content type ("text/html; charset=latin1" ->
// "latin1"), without quotes; nothing when it names none.
std::optional<std::string> content_type_charset(std::string_view content_type);

// UTF-8 when no charset, UTF-8 or an unknown one is named; bytes that do not
// decode become U+FFFD, so decoding never fails.
std::string decode_body_text(std::string bytes, std::optional<std::string_view> content_type);
