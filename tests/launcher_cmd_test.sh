#!/usr/bin/env bash
# Runs the command runner as a developer does, with a fresh configuration
# directory, and checks its answer line and exit code.
set -uo pipefail
runner=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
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

exit $((failures > 0))
