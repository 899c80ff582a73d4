// Temporary files that a writer names after its process ("<pid>-<n>") and
// removes itself once done. A writer killed before that leaves its file
// behind; a later writer in the same folder removes it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// The pid in "<pid>-<n>" (both decimal), or nothing for any other text.
std::optional<pid_t> writer_pid_of_tag(std::string_view tag);

// Removes each file of `folder` whose name gives, by `writer_of`, a process
// that no longer runs. A process that exists but is not ours to signal still
// runs; a pid the system has given to a new process since keeps its file,
// which is harmless.
void remove_files_of_ended_writers(const std::filesystem::path& folder,
                                   const std::function<std::optional<pid_t>(std::string_view name)>& writer_of);
