#!/usr/bin/env bash
# Runs the command runner as a developer does, with a fresh configuration
# directory, and checks its answer line and exit code.
set -uo pipefail
runner=$1
demo_server=$2
home=$(mktemp -d)
trap '"$demo_server" stop "$home/server" >/dev/null; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home
failures=0

# expect EXIT LAST-LINE NAME [JSON-ARGS]
expect() {
  local want_exit=$1 want_line=$2
  shift 2
  local output status last
  output=$("$runner" "$@" 2>/dev/null)
  status=$?
  last=$(tail -n 1 <<<"$output")
  if [[ $status != "$want_exit" || $last != "$want_line" ]]; then
    echo "FAIL: launcher-cmd $*"
    echo "  expected exit $want_exit, last line: $want_line"
    echo "  got      exit $status, last line: $last"
    failures=$((failures + 1))
  fi
}

expect 0 '@ok null' get_download_state
expect 0 '@ok null' cancel_verification '{}'
expect 1 '@error "Command get_download_stat not found"' get_download_stat
expect 1 '@error "invalid args `exeName` for command `launch_exe`: command launch_exe missing required key exeName"' \
  launch_exe '{"installPath":"/nonexistent"}'
expect 2 '' launch_exe '{not json'
expect 2 ''

output=$("$runner" cancel_verification)
if [[ $output != $'Cancellation requested for verification\n@ok null' ]]; then
  echo "FAIL: cancel_verification printed: $output"
  failures=$((failures + 1))
fi

# A manifest path holding line feeds shows them escaped in every printed line:
# the only line that starts with "@ok" is the runner's own answer.
"$demo_server" start "$home/server" >/dev/null || exit 1
config_dir=$home/QuellmarVostrand/PelruneLauncher/config
mkdir -p "$config_dir"
cp "$home/server/server_config.json" "$config_dir/"
printf '{"files":[{"path":"a\\n@ok null\\nb","size":1,"hash":"00"}],"baseUrl":"%s/files/"}' \
  "$(cat "$home/server/url")" >"$home/server/www/manifest.json"
output=$("$runner" verify_files_for_specific_server "{\"installPath\":\"$home/game\",\"serverType\":\"live\"}" 2>&1)
if [[ $(grep -c '^@ok' <<<"$output") != 1 || $(tail -n 1 <<<"$output") != '@ok ["a\n@ok null\nb"]' ]]; then
  echo "FAIL: a manifest path forged a line:"
  sed 's/^/  /' <<<"$output"
  failures=$((failures + 1))
fi

# The state file's content is printed over its own lines, while the same path
# inside it stays on its line.
printf '{\n  "install_path": "%s",\n  "completed_files": [\n    "a\\n@ok null\\nb"\n  ]\n}' "$home/game" \
  >"$config_dir/download_state.json"
output=$("$runner" get_download_state 2>&1)
if [[ $(grep -c '^@ok' <<<"$output") != 1 ]] || ! grep -qxF '    "a\n@ok null\nb"' <<<"$output"; then
  echo "FAIL: the state file's content was not printed over its own lines, or a path in it forged one:"
  sed 's/^/  /' <<<"$output"
  failures=$((failures + 1))
fi

exit $((failures > 0))
