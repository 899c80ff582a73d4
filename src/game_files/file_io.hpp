// Whole-file reads and writes of the small text files the launcher keeps.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "utils/result.hpp"

// Reads the whole file as UTF-8 text. The error is the os error text, or
// "stream did not contain valid UTF-8".
Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's content as one step: the bytes go to a temporary file in
// the same folder, which is then renamed over the old file, so a crash never
// leaves an empty or half-written file.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view content);
