// Build-time generator of the window icon: 256 x 256 raw RGBA pixels, rows
// top to bottom, every pixel opaque. Draws the community's mark, a ring with
// a tail over a word bar, in white on a black ground.
//
//   make_window_icon <output file>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_window_icon <output file>\n";
    return 2;
  }
  constexpr int size = 256;
  std::vector<std::uint8_t> pixels(size * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - 128.0, dy = y - 112.0;
      const double radius = std::sqrt(dx * dx + dy * dy);
      const bool ring = radius > 70 && radius < 88;
      const bool tail = x > 140 && x < 200 && std::abs((y - 112) - (x - 128)) < 9 && y > 150 && y < 200;
      const bool word_bar = y > 214 && y < 226 && x > 48 && x < 208 && (x / 12) % 2 == 0;
      const std::uint8_t shade = ring || tail ? 255 : word_bar ? 200 : 0;
      std::uint8_t* p = &pixels[(y * size + x) * 4];
      p[0] = shade;
      p[1] = shade;
      p[2] = shade;
      p[3] = 255;
    }
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return out ? 0 : 1;
}
