# Sourced by the download benchmarks.
# start_loopback_nginx WORK WWW: serves WWW with nginx on a free loopback port,
# its own files under WORK/nginx; sets `port` and `nginx_pid`. One keep-alive
# connection may carry any number of requests, as a download run sends them.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/free_loopback_port.bash"

# The clock in seconds, and arithmetic on such figures.
seconds() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

start_loopback_nginx() {
  local work=$1 www=$2
  mkdir -p "$work/nginx"
  # A free port can be taken before nginx binds it: try a few.
  for attempt in 1 2 3 4 5; do
    port=$(free_loopback_port)
    cat >"$work/nginx.conf" <<EOF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  default_type application/octet-stream;
  types { application/json json; }
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$port;
    root $www;
  }
}
EOF
    nginx -c "$work/nginx.conf" -p "$work/nginx" 2>"$work/nginx/start.log" && break
    if ((attempt == 5)); then
      echo "nginx did not start:" >&2
      cat "$work/nginx/start.log" >&2
      return 1
    fi
  done
  for _ in $(seq 50); do [[ -s $work/nginx/nginx.pid ]] && break; sleep 0.1; done
  nginx_pid=$(cat "$work/nginx/nginx.pid")
}

# write_launcher_config WORK MANIFEST_URL: a configuration directory under
# WORK whose three servers all name MANIFEST_URL, exported as XDG_CONFIG_HOME.
write_launcher_config() {
  export XDG_CONFIG_HOME=$1/config
  local config_dir=$XDG_CONFIG_HOME/QuellmarVostrand/PelruneLauncher/config
  mkdir -p "$config_dir"
  local server='{"login_address":"127.0.0.1","login_port":44453,"manifest_url":"'$2'"}'
  printf '{"test":%s,"development":%s,"live":%s}' "$server" "$server" "$server" >"$config_dir/server_config.json"
}

# time_launcher_install LAUNCHER_CMD INSTALL_DIR LOG: installs the "test"
# server's game; sets `launcher_seconds`, leaving out the 3-second pause
# before "download-complete", and `launcher_rss_kib`.
time_launcher_install() {
  local launcher_cmd=$1 install_dir=$2 log=$3 start
  start=$(seconds)
  /usr/bin/time -f '%M' -o "$log.rss" "$launcher_cmd" start_download_for_specific_server \
    "{\"installPath\":\"$install_dir\",\"serverType\":\"test\"}" >"$log"
  launcher_seconds=$(calc "$(seconds) - $start - 3")
  tail -1 "$log" | grep -q '^@ok null$' || { echo "launcher failed:" >&2; tail -3 "$log" >&2; return 1; }
  launcher_rss_kib=$(cat "$log.rss")
}
