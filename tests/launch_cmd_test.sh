#!/usr/bin/env bash
# The login configuration and launch commands run through the command runner
# as a developer runs them: the runner answers as soon as the game started.
set -uo pipefail
runner=$1
fixture=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config
install=$home/game
mkdir -p "$install"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

answer=$("$runner" update_server_config "{\"installPath\":\"$install\",\"serverType\":\"test\"}" 2>/dev/null | tail -n 1)
[[ $answer == '@ok null' ]] || fail "update_server_config answered: $answer"
[[ $(<"$install/pelrune_login.cfg") == $'[ClientGame]\nloginServerAddress0='*$'\nloginServerPort0='* ]] ||
  fail "pelrune_login.cfg holds: $(cat "$install/pelrune_login.cfg")"

# The stand-in game waits on the fifo until the test opens it, so the runner
# can only answer before the game has ended.
cp "$fixture" "$install/Pelrune.exe"
printf 'release=release\n' >"$install/fixture_control.txt"
mkfifo "$install/release"
answer=$("$runner" launch_exe "{\"installPath\":\"$install\",\"exeName\":\"Pelrune.exe\"}" 2>/dev/null | tail -n 1)
[[ $answer == '@ok null' ]] || fail "launch_exe answered: $answer"
for _ in $(seq 600); do
  [[ -f $install/fixture_report.txt ]] && break
  sleep 0.1
done
grep -qx "cwd=$install" "$install/fixture_report.txt" || fail "the game did not start in $install"
exec 3>"$install/release"
exec 3>&-

exit $((failures > 0))
