// Hands a URI to the desktop's handler for its scheme (the default browser
// for http and https). The URI is one argument: no shell, no option parsing.
#pragma once

#include <string>

#include "utils/result.hpp"

// Returns once the handler has been started; the error is the system's text.
Status launch_default_handler(const std::string& uri);
