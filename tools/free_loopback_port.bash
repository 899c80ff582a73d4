# Sourced by scripts that serve files with nginx on loopback.
# free_loopback_port: prints a port of 127.0.0.1 that nothing listens on. It
# lies below Linux's ephemeral range, so no client socket of this machine
# holds it; it can still be taken before the caller binds it, so callers try
# again with another one when their server fails to start.
free_loopback_port() {
  local candidate
  for _ in $(seq 200); do
    candidate=$((20000 + RANDOM % 12000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then echo "$candidate"; return; fi
  done
  echo "no free port on 127.0.0.1" >&2
  return 1
}
