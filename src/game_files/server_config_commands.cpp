// The page's access to server_config.json; the file work and its reporting
// belong to the configuration operations themselves.
#include "game_files/model_json.hpp"
#include "game_files/server_config.hpp"
#include "game_files/commands.hpp"

Status ensure_server_config() { return init_server_config(); }

Status reset_server_config() { return restore_default_server_config(); }

// The configuration as loaded, written anew: keys the reader does not know
// are not in it.
Result<std::string> debug_server_config() {
  auto config = load_server_config();
  if (!config) return fail("Failed to load config: " + config.error());
  return serialize_server_config(config.value());
}
