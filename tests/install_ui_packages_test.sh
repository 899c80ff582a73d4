#!/usr/bin/env bash
# The front end's package install on a small folder with a stand-in npm: installed once for a
# given lock file, again when the lock file changes, again after an install that failed or was
# killed half way (its stamp is written only after success), and once for calls at once.
set -uo pipefail
installer=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
ui=$root/ui
mkdir -p "$ui"
failures=0

# The stand-in for `npm ci`: logs each call, then does what npm ci does (node_modules made anew),
# slowly when FAKE_NPM_SECONDS is set, and breaks off half way when FAKE_NPM_FAILS is set.
export FAKE_NPM_LOG=$root/npm-calls
cat >"$root/npm" <<'NPM'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_NPM_LOG"
rm -rf node_modules
mkdir -p node_modules/first-package
sleep "${FAKE_NPM_SECONDS:-0}"
if [[ -n ${FAKE_NPM_FAILS:-} ]]; then
  echo "npm error network ECONNRESET" >&2
  exit 1
fi
mkdir -p node_modules/.bin node_modules/last-package
touch node_modules/.package-lock.json
NPM
chmod +x "$root/npm"
export NPM=$root/npm

calls() { if [[ -f $FAKE_NPM_LOG ]]; then wc -l <"$FAKE_NPM_LOG"; else echo 0; fi; }
stamp() { cat "$ui/node_modules/.installed-lock-sha256" 2>/dev/null || echo none; }
lock_sum() { sha256sum "$ui/package-lock.json" | cut -d' ' -f1; }

# check WHAT EXPECTED ACTUAL
check() {
  if [[ $2 != "$3" ]]; then
    echo "FAIL: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

# install: one call of the installer, its exit code echoed.
install() { "$installer" "$ui" >/dev/null 2>&1; echo $?; }

echo '{"lockfileVersion": 3, "name": "a"}' >"$ui/package-lock.json"
check "first install succeeds" 0 "$(install)"
check "first install runs npm ci" "1 ci --no-audit --no-fund --loglevel=error" "$(calls) $(cat "$FAKE_NPM_LOG")"
check "stamp names the lock file" "$(lock_sum)" "$(stamp)"
check "a second call succeeds" 0 "$(install)"
check "a second call installs nothing" 1 "$(calls)"

echo '{"lockfileVersion": 3, "name": "b"}' >"$ui/package-lock.json"
check "a new lock file's install that fails reports it" 1 "$(FAKE_NPM_FAILS=1 install)"
check "a failed install leaves no stamp" none "$(stamp)"
check "the next call installs again" 0 "$(install)"
check "the next call ran npm ci once more" 3 "$(calls)"
check "stamp names the new lock file" "$(lock_sum)" "$(stamp)"

echo '{"lockfileVersion": 3, "name": "c"}' >"$ui/package-lock.json"
before=$(calls)
FAKE_NPM_SECONDS=30 setsid "$installer" "$ui" >/dev/null 2>&1 &
installer_pid=$!
for _ in $(seq 100); do (($(calls) > before)) && break; sleep 0.1; done
kill -KILL -- -"$installer_pid"
wait "$installer_pid" 2>/dev/null
check "a killed install leaves no stamp" none "$(stamp)"
check "the call after a killed install installs again" 0 "$(install)"
check "stamp names the lock file after the killed install" "$(lock_sum)" "$(stamp)"

echo '{"lockfileVersion": 3, "name": "d"}' >"$ui/package-lock.json"
before=$(calls)
pids=()
for _ in 1 2 3; do
  FAKE_NPM_SECONDS=0.5 "$installer" "$ui" >/dev/null 2>&1 &
  pids+=($!)
done
statuses=""
for pid in "${pids[@]}"; do wait "$pid"; statuses+="$? "; done
check "calls at once all succeed" "0 0 0 " "$statuses"
check "calls at once install once" $((before + 1)) "$(calls)"
check "the installed folder is whole" "yes" "$([[ -d $ui/node_modules/last-package ]] && echo yes)"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
