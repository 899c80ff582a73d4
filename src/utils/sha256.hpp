// SHA-256 of a game file, as 64 lower-case hexadecimal characters.
#pragma once

#include <filesystem>
#include <string>

#include "utils/result.hpp"

// Reads the file once, front to back, in large reads. The error is the
// os_error_text of the open or read that failed (a directory opens, then
// fails to read with "Is a directory").
Result<std::string> sha256_file_hex(const std::filesystem::path& path);
