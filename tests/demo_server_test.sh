#!/usr/bin/env bash
# Starts the demo game server in a fresh folder and checks what it serves:
# the status and launcher-update answers, and every manifest entry's file
# with the size and SHA-256 the manifest gives. Stops it again.
set -euo pipefail
demo_server=$1
dir=$(mktemp -d)
trap '"$demo_server" stop "$dir"; rm -rf "$dir"' EXIT
url=$("$demo_server" start "$dir")

python3 - "$url" "$dir" <<'PY'
import hashlib, json, sys, urllib.request
url, folder = sys.argv[1], sys.argv[2]
def get(path):
    with urllib.request.urlopen(url + path, timeout=10) as response:
        return response.read()

status = json.loads(get("/"))
assert status["status"] == "online" and isinstance(status["connected"], int), status
launcher = json.loads(get("/launcher/"))
assert launcher["baseUrl"] == url + "/launcher/", launcher
assert any(f["path"].endswith(".AppImage") for f in launcher["files"]), launcher

config = json.load(open(folder + "/server_config.json"))
assert set(config) == {"test", "development", "live"}, config
for name, server in config.items():
    manifest = json.loads(get(server["manifest_url"][len(url):]))
    assert manifest["baseUrl"] == url + "/files", manifest
    paths = [entry["path"] for entry in manifest["files"]]
    assert "user.cfg" in paths and "pelrune_login.cfg" in paths, paths
    assert any("/" in path for path in paths), paths
    for entry in manifest["files"]:
        body = get("/files/" + entry["path"])
        assert len(body) == entry["size"], entry
        assert hashlib.sha256(body).hexdigest() == entry["hash"], entry
test_paths = {e["path"] for e in json.loads(get("/test/manifest.json"))["files"]}
live_paths = {e["path"] for e in json.loads(get("/manifest.json"))["files"]}
assert live_paths < test_paths, (live_paths, test_paths)
PY

pid=$(cat "$dir/nginx/nginx.pid")
"$demo_server" stop "$dir"
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: nginx $pid still runs after stop"; exit 1; fi
echo "demo server: all checks passed"
