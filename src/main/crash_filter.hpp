// The before-send hook: warnings about conditions the launcher expects (a
// damaged game file, an unreadable state file, a lost game process) are kept
// as breadcrumbs instead of being reported.
#pragma once

#include <optional>

#include "main/crash_event.hpp"

std::optional<CrashEvent> filter_crash_event(CrashEvent event);
