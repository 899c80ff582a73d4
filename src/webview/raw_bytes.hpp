// The body of a call that the page made with bytes (an ArrayBuffer or a typed
// array): it crosses the channel as a JSON array of numbers.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "runtime/command_request.hpp"
#include "utils/result.hpp"

// Each element must be an integer from 0 to 255; the error names the first
// element that is not.
Result<RawBytes> raw_bytes_from_json(const nlohmann::json& elements);
