// Decoding of one brotli stream (RFC 7932) held in memory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "utils/result.hpp"

// The decoded bytes; `capacity` is the first allocation (the decoded size,
// when known). Fails on a corrupt or truncated stream.
Result<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream, std::size_t capacity);
