#include "app_context/window_icon.hpp"

// The pixels come from config/icons/window_icon_256.rgba, drawn with the rest of the
// artwork by tools/make_artwork.mjs, and are pulled in whole.
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".globl window_icon_pixels\n"
        ".hidden window_icon_pixels\n"
        "window_icon_pixels:\n"
        ".incbin \"" WINDOW_ICON_RGBA "\"\n"
        ".previous\n");
extern "C" __attribute__((visibility("hidden"))) const std::uint8_t window_icon_pixels[];

std::span<const std::uint8_t> window_icon_rgba() {
  return {window_icon_pixels, static_cast<std::size_t>(window_icon_size) * window_icon_size * 4};
}
