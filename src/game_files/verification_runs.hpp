// The two ways of checking a selection of manifest entries against the files
// of an install directory. Both send "verify-progress" to the window for each
// entry they start and stop early once verification_cancelled is set; the
// result is the list of manifest paths needing repair, or nothing when the
// run was cancelled (whatever was found so far is dropped).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_files/model.hpp"
#include "runtime/command_request.hpp"

using MismatchList = std::vector<std::string>;

// One entry after the other on the calling thread, in manifest order; the
// flag is tested before each entry, after its progress event, after its
// digest and after the last entry.
std::optional<MismatchList> check_files_in_order(const std::filesystem::path& install_dir,
                                                 const std::vector<const GameFile*>& entries, const Window& window);

// One task per entry on the shared worker pool; the list is in completion
// order. The flag is tested before each entry starts and after all have
// ended.
std::optional<MismatchList> check_files_in_parallel(const std::filesystem::path& install_dir,
                                                    const std::vector<const GameFile*>& entries, const Window& window);
