/*
 * Decides from an executable's name alone how it is launched, and turns a process end into text.
 */
#include "game_files/launch_rules.hpp"

#include <charconv>
#include <cstring>
#include <filesystem>

bool is_installer_name(std::string_view exe_name) { return exe_name.ends_with("Setup.exe"); }

std::uint32_t creation_flags_for(std::string_view exe_name) {
  const bool console_shell =
      exe_name.find("cmd") != std::string_view::npos || exe_name.find("powershell") != std::string_view::npos;
  // A name containing "cmd" or "powershell" anywhere gets 0 even with ".exe", so "cmd.exe" and
  // "mycmdtool.exe" both keep a console.
  return exe_name.ends_with(".exe") && !console_shell ? create_no_window_flag : 0;
}

bool stays_inside_install_directory(std::string_view exe_name) {
  if (exe_name.find('\0') != std::string_view::npos) return false;
  const std::filesystem::path path(exe_name);
  if (path.has_root_path()) return false;
  // Only a whole ".." component counts: "a/../b" fails while "..a/b" passes.
  for (const auto& component : path)
    if (component == "..") return false;
  return true;
}

std::string describe_process_end(const ProcessEnd& end) {
  if (!end.exit_code) {
    std::string text = "signal: " + std::to_string(end.signal);
    if (const char* name = sigabbrev_np(end.signal)) text += std::string(" (SIG") + name + ")";
    return text;
  }
  const std::uint32_t code = *end.exit_code;
  if (code & 0x80000000u) {
    char hex[8];
    // With the high bit set the value has exactly eight hex digits, so the buffer fits: 0xc0000005
    // gives "c0000005".
    const auto end_of_hex = std::to_chars(hex, hex + sizeof hex, code, 16).ptr;
    return "exit code: 0x" + std::string(hex, end_of_hex);
  }
  return "exit code: " + std::to_string(code);
}
