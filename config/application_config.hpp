// The launcher's application configuration, compiled into the program.
// Values not listed here keep the framework's defaults.
#pragma once

#include <array>
#include <string_view>

namespace application_config {

inline constexpr std::string_view product_name = "tarvolin-launcher";
// The launcher's version as the player sees it ("plugin:app|version", the
// footer). The crash-report release uses the build's package version instead.
inline constexpr std::string_view version = "0.1.110";
inline constexpr std::string_view identifier = "com.tarvolin-launcher.app";

namespace main_window {
inline constexpr std::string_view label = "main";
inline constexpr std::string_view url = "index.html";
inline constexpr double width = 1200.0;
inline constexpr double height = 900.0;
inline constexpr bool resizable = false;
inline constexpr bool devtools = true;
}  // namespace main_window

// Names only: what the window may call is decided by the access tables alone.
inline constexpr std::array<std::string_view, 4> capabilities = {"fs-all", "path-all", "process-launch-executable",
                                                                  "shell-execute"};

inline constexpr std::string_view dev_url = "http://localhost:1420/";
inline constexpr std::string_view frontend_dist = "../dist";
inline constexpr std::array<std::string_view, 2> bundle_icons = {"icons/icon.icns", "icons/icon.ico"};

namespace package {
inline constexpr std::string_view authors = "Quellmar Vostrand Development Team";
inline constexpr std::string_view description =
    "Zerith Quellmar Vostrand 2 Game Launcher - Official launcher for Vireon Expanse Quellmar Vostrand 2 server";
}  // namespace package

}  // namespace application_config
