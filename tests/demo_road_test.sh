#!/usr/bin/env bash
# The back end's whole road against the demo game server, through the command
# runner with a fresh configuration directory: install, verify, repair a
# damaged and a deleted file, switch to the "test" server, start the game,
# reset the game data and install again. The runner is built with the demo
# server's URLs on DEMO_SERVER_PORT, as scripts/run builds the demo launcher.
set -uo pipefail
demo_server=$1
runner=$2
work=$(mktemp -d)
trap '"$demo_server" stop "$work/server"; rm -rf "$work"' EXIT
"$demo_server" start "$work/server" >/dev/null || exit 1
export XDG_CONFIG_HOME=$work/config
config_dir=$XDG_CONFIG_HOME/QuellmarVostrand/PelruneLauncher/config
mkdir -p "$config_dir"
cp "$work/server/server_config.json" "$config_dir/"
game=$work/game
failures=0

# expect LAST-LINE NAME JSON-ARGS: runs one command and compares its answer line.
expect() {
  local want=$1 last
  shift
  last=$("$runner" "$@" 2>"$work/stderr" | tail -n 1)
  if [[ $last != "$want" ]]; then
    echo "FAIL: launcher-cmd $*"
    echo "  expected: $want"
    echo "  got:      $last"
    sed 's/^/  stderr: /' "$work/stderr" | tail -5
    failures=$((failures + 1))
  fi
}
args() { printf '{"installPath":"%s","serverType":"%s"%s}' "$game" "$1" "${2:+,\"files\":$2}"; }

expect '@ok null' start_download_for_specific_server "$(args live)"
expect '@ok []' verify_files_for_specific_server "$(args live)"
cmp -s "$game/data/maps/harbour.map" "$work/server/www/files/data/maps/harbour.map" || {
  echo "FAIL: the installed map differs from the served one"; failures=$((failures + 1)); }
[[ ! -e $game/pelrune_login.cfg ]] || { echo "FAIL: pelrune_login.cfg was downloaded"; failures=$((failures + 1)); }

# A damaged and a deleted file are found and repaired; the player's user.cfg is left alone.
printf 'damaged' >"$game/data/maps/harbour.map"
rm "$game/readme.txt"
printf 'resolution=800x600\n' >"$game/user.cfg"
expect '@ok ["readme.txt","data/maps/harbour.map"]' verify_files "{\"installPath\":\"$game\"}"
expect '@ok null' start_download_for_specific_server "$(args live '["readme.txt","data/maps/harbour.map"]')"
expect '@ok []' verify_files_for_specific_server "$(args live)"
[[ $(cat "$game/user.cfg") == resolution=800x600 ]] || { echo "FAIL: user.cfg was replaced"; failures=$((failures + 1)); }

# The "test" server has one file more.
expect '@ok ["data/test_notes.txt"]' verify_files_for_specific_server "$(args test)"
expect '@ok null' start_download_for_specific_server "$(args test '["data/test_notes.txt"]')"
expect '@ok []' verify_files_for_specific_server "$(args test)"

# Play: the demo game notes its start in its folder.
expect '@ok null' launch_exe "{\"installPath\":\"$game\",\"exeName\":\"Pelrune.exe\"}"
for _ in $(seq 100); do [[ -s $game/demo-game-started.log ]] && break; sleep 0.1; done
[[ -s $game/demo-game-started.log ]] || { echo "FAIL: the demo game did not start"; failures=$((failures + 1)); }

# "Reset All Game Data" removes the configuration; the built-in defaults that
# take its place are the demo server's, so Setup installs from it again.
expect '@ok null' reset_game_data
[[ ! -e $config_dir/server_config.json ]] || {
  echo "FAIL: server_config.json survived the reset"; failures=$((failures + 1)); }
game=$work/game-after-reset
expect '@ok null' start_download_for_specific_server "$(args test)"
expect '@ok []' verify_files_for_specific_server "$(args test)"
python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' \
  "$config_dir/server_config.json" "$work/server/server_config.json" || {
  echo "FAIL: the default server configuration is not the demo server's:"
  sed 's/^/  /' "$config_dir/server_config.json"; echo; failures=$((failures + 1)); }

((failures == 0)) && echo "demo road: all checks passed"
exit $((failures > 0))
