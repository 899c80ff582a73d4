// Window icons as raw pixels, and the default one in the program's read-only data.
#pragma once

#include <cstdint>
#include <span>

// Raw pixels: 4 bytes a pixel (red, green, blue, alpha), rows top to bottom.
struct WindowIcon {
  std::span<const std::uint8_t> rgba;
  int width;
  int height;
};

inline constexpr int window_icon_size = 256;

// The default icon: window_icon_size pixels square.
std::span<const std::uint8_t> window_icon_rgba();
