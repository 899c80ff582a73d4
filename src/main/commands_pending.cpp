// Commands whose bodies are not built yet answer with a plain error, so the
// dispatcher and the page can already call all 22 names.
#include "main/commands.hpp"

namespace {
Failure not_built(const char* name) { return fail(std::string("Command ") + name + " is not built yet"); }
}  // namespace

Status start_download(const Window&, const std::string&, const std::optional<FileList>&, const std::optional<std::string>&) { return not_built("start_download"); }
Status start_download_for_specific_server(const Window&, const std::string&, const std::optional<FileList>&, const std::string&) { return not_built("start_download_for_specific_server"); }
