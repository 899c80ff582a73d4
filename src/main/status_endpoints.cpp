// Alone in its file so that the end-to-end host can link, in its place, a copy
// built against its own settings.
#include "main/status_queries.hpp"

#include "build_settings.hpp"

StatusEndpoints built_in_status_endpoints() { return {build_settings::live_status_url, build_settings::dev_status_url}; }

std::string built_in_launcher_manifest_url() { return build_settings::launcher_manifest_url; }
