// Set by cancel_verification; cleared when a verification starts or the
// install directory changes; tested only by the sequential verification.
#pragma once

#include <atomic>

inline std::atomic<bool> verification_cancelled{false};
