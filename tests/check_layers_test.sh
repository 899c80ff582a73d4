#!/usr/bin/env bash
# The layering check on small source trees: what it lets through, and the
# file, line and reason it names for each include that breaks the layers.
set -uo pipefail
checker=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

# put FILE LINES...: writes the lines to $root/FILE.
put() {
  local file=$root/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# expect EXIT EXPECTED-OUTPUT
expect() {
  local want_exit=$1 want_output=$2 output status
  output=$(python3 "$checker" "$root/src")
  status=$?
  if [[ $status != "$want_exit" || $output != "$want_output" ]]; then
    echo "FAIL: expected exit $want_exit and"
    echo "$want_output"
    echo "got exit $status and"
    echo "$output"
    failures=$((failures + 1))
  fi
}

# Down, sideways within a layer, headers outside src/, system headers.
put cmake/build_settings.hpp.in '#pragma once' '#include <string_view>'
put config/application_config.hpp '#pragma once'
put config/plugin_permissions.hpp '#pragma once'
put src/main/command_table.cpp '#include "game_files/commands.hpp"' '#include "webview/bridge.hpp"'
put src/runtime/console.cpp '#include "runtime/console.hpp"' '#include "json/json_reader.hpp"'
put src/game_files/server_config.cpp '#include "build_settings.hpp"' '#include <string>' '#include "utils/result.hpp"'
put src/utils/os_error.cpp '  #  include "utils/os_error.hpp"'
put src/webview/main_window.hpp '#include "app_context/app_context.hpp"'
put src/platform/process_spawner.cpp '#include "runtime/console.hpp"'
expect 0 ''

put src/utils/trim.hpp '#pragma once' '' '#include "runtime/console.hpp"'
put src/webview/bridge.cpp '#include "webview/bridge.hpp"' '#include "bridge_script.hpp"' '#include "main/panic_hook.hpp"'
put src/net/http_client.cpp '#include "extras/zlib.hpp"'
put src/extras/zlib.cpp '#include "utils/result.hpp"'
put config/application_config.hpp '#pragma once' '#include "game_files/model.hpp"'
rm "$root/config/plugin_permissions.hpp"
expect 1 "$root/src/extras/zlib.cpp:1: folder extras/ has no layer
$root/src/net/http_client.cpp:1: \"extras/zlib.hpp\" is in folder extras/, which has no layer
$root/src/utils/trim.hpp:3: utils/ (layer 1) includes \"runtime/console.hpp\" of runtime/ (layer 2)
$root/src/webview/bridge.cpp:2: \"bridge_script.hpp\" names no folder; only the headers listed in check_layers.py may
$root/src/webview/bridge.cpp:3: webview/ (layer 4) includes \"main/panic_hook.hpp\" of main/ (layer 5)
$root/config/application_config.hpp:2: includes \"game_files/model.hpp\", but a header outside src/ includes none of ours
$root/config/plugin_permissions.hpp:1: listed in check_layers.py but missing
check_layers: 7 fault(s) in the layers"

# Folders of one layer that include each other in a circle, of two and of three.
rm -rf "${root:?}"/*
put cmake/build_settings.hpp.in '#pragma once'
put config/application_config.hpp '#pragma once'
put config/plugin_permissions.hpp '#pragma once'
put src/webview/main_window.hpp '#include "app_context/app_context.hpp"'
put src/app_context/access_tables.hpp '#include "utils/result.hpp"' '#include "webview/page_origin.hpp"'
put src/json/json_reader.cpp '#include "net/body_text.hpp"'
put src/net/http_client.cpp '#include "runtime/console.hpp"'
put src/runtime/console.cpp '#include "json/json_writer.hpp"'
put src/platform/process_spawner.cpp '#include "runtime/console.hpp"'
expect 1 "$root/src/app_context/access_tables.hpp:2: app_context/ includes \"webview/page_origin.hpp\" of webview/, a cycle in layer 4: app_context/ -> webview/ -> app_context/
$root/src/json/json_reader.cpp:1: json/ includes \"net/body_text.hpp\" of net/, a cycle in layer 2: json/ -> net/ -> runtime/ -> json/
$root/src/net/http_client.cpp:1: net/ includes \"runtime/console.hpp\" of runtime/, a cycle in layer 2: net/ -> runtime/ -> json/ -> net/
$root/src/runtime/console.cpp:1: runtime/ includes \"json/json_writer.hpp\" of json/, a cycle in layer 2: runtime/ -> json/ -> net/ -> runtime/
$root/src/webview/main_window.hpp:1: webview/ includes \"app_context/app_context.hpp\" of app_context/, a cycle in layer 4: webview/ -> app_context/ -> webview/
check_layers: 5 fault(s) in the layers"

exit $((failures > 0))
