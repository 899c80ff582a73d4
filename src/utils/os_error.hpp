// The one rendering of a system error inside error texts: the system's own
// description followed by " (os error N)", e.g. "No such file or directory (os error 2)".
#pragma once

#include <string>
#include <system_error>

std::string os_error_text(int error_number);
std::string os_error_text(const std::error_code& error);
