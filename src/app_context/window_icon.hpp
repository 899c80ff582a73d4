// The default window icon: raw pixels in the program's read-only data.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int window_icon_size = 256;

// 256 x 256 pixels, 4 bytes each (red, green, blue, alpha), rows top to bottom.
std::span<const std::uint8_t> window_icon_rgba();
