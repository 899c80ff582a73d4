// Which road an executable takes, decided by its name as the page sends it
// (case-sensitive, byte for byte), and how its end is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/process_spawner.hpp"

// Installers need administrator rights: names ending with "Setup.exe".
bool is_installer_name(std::string_view exe_name);

// CREATE_NO_WINDOW for ".exe" names, unless the name points to a command
// shell ("cmd" or "powershell" anywhere), which keeps its console.
std::uint32_t creation_flags_for(std::string_view exe_name);

// The name comes from the page: it may lead into sub-folders of the install
// directory but never out of it (no absolute name, no ".." component, no NUL).
bool stays_inside_install_directory(std::string_view exe_name);

// "exit code: 0", "exit code: 0xc0000005" when the highest bit is set, or
// "signal: 9 (SIGKILL)".
std::string describe_process_end(const ProcessEnd& end);
