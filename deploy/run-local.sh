#!/usr/bin/env bash
# Runs the whole multi-instance set-up on this one machine: a PostgreSQL cluster in a
# temporary directory (initdb, pg_ctl), N hoofcharge-server instances over it and HAProxy
# in front of them (deploy/haproxy.cfg), and stops it all again.
#
#   deploy/run-local.sh start   starts everything; prints the address to point the game at
#   deploy/run-local.sh stop    stops everything started by "start" and removes its files
#   deploy/run-local.sh status  shows the instances as HAProxy's health checks see them
#
# env: HOOF_BUILD=build (where bin/hoofcharge-server is)  HOOF_INSTANCES=3
#      HOOF_LB_BIND=127.0.0.1:8787  HOOF_LB_PER_ADDRESS=64  HOOF_LB_REQUEST_SECONDS=10
#      HOOF_PG_PORT=55432
#      HOOF_STATE=/tmp/hoof-deploy (what "stop" needs)  HOOF_SERVER_ARGS="" (more flags for
#      every instance, e.g. "--pwhash-ops min --pwhash-mem min" for a load test)
#      HOOF_SERVER_BIN=hoofcharge-server (the benchmark runs its ceiling the same way)
#      HOOF_PG_OPTIONS="" (more server settings, e.g. "-c shared_buffers=1GB")
#      CPU pinning (taskset lists), for load tests: HOOF_INSTANCE_CPUS="0-1 2-3 4-5" (one
#      list per instance), HOOF_LB_CPUS=6-7, HOOF_PG_CPUS=8-10 (empty: not pinned)
# initdb refuses to run as root: as root the cluster runs as the user "nobody".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${HOOF_BUILD:-$root/build}
instances=${HOOF_INSTANCES:-3}
lb_bind=${HOOF_LB_BIND:-127.0.0.1:8787}
per_address=${HOOF_LB_PER_ADDRESS:-64}
request_seconds=${HOOF_LB_REQUEST_SECONDS:-10}
pg_port=${HOOF_PG_PORT:-55432}
state=${HOOF_STATE:-/tmp/hoof-deploy}
server_args=${HOOF_SERVER_ARGS:-}
server_bin=${HOOF_SERVER_BIN:-hoofcharge-server}
read -r -a instance_cpus <<<"${HOOF_INSTANCE_CPUS:-}"
lb_cpus=${HOOF_LB_CPUS:-}
pg_cpus=${HOOF_PG_CPUS:-}
pg_options=${HOOF_PG_OPTIONS:-}

say() { echo "run-local: $*"; }
die() { echo "run-local: $*" >&2; exit 1; }

find_bin() {
  command -v "$1" 2>/dev/null && return
  ls -d /usr/lib/postgresql/*/bin/"$1" 2>/dev/null | sort -V | tail -1
}

owner=()
[ "$(id -u)" -eq 0 ] && owner=(runuser -u nobody --)
as_owner() { "${owner[@]}" "$@"; }

# pinned CPUS COMMAND...: becomes COMMAND on those CPUs (anywhere when CPUS is empty). Run
# it in the background or in a subshell: it replaces the shell it runs in, so that $! is
# the program's own pid.
pinned() {
  local cpus=$1
  shift
  if [ -n "$cpus" ]; then exec taskset -c "$cpus" "$@"; fi
  exec "$@"
}

start_postgres() {
  local initdb pg_ctl
  initdb=$(find_bin initdb) && [ -n "$initdb" ] || die "initdb not found (scripts/setup installs postgresql)"
  pg_ctl=$(find_bin pg_ctl)
  mkdir -p "$state/pg"
  [ "$(id -u)" -eq 0 ] && chown nobody "$state/pg"
  as_owner "$initdb" -D "$state/pg/data" -U hoof -A trust -E UTF8 --no-locale >"$state/initdb.log" 2>&1 ||
    { cat "$state/initdb.log" >&2; die "initdb failed"; }
  # TCP on loopback, as instances on other machines would reach it (there: a real address,
  # password or certificate authentication instead of "trust").
  (pinned "$pg_cpus" "${owner[@]}" "$pg_ctl" -D "$state/pg/data" -l "$state/pg/server.log" -w \
    -t 60 -o "-c listen_addresses=127.0.0.1 -c port=$pg_port \
              -c unix_socket_directories='$state/pg' -c max_connections=200 $pg_options" \
    start) >/dev/null ||
    { cat "$state/pg/server.log" >&2; die "PostgreSQL did not start"; }
  echo "$pg_ctl" >"$state/pg_ctl"
  say "PostgreSQL on 127.0.0.1:$pg_port (data in $state/pg/data)"
}

start_instance() {
  local n=$1 uri=$2
  local log="$state/instance$n"
  # shellcheck disable=SC2086
  pinned "${instance_cpus[$((n - 1))]:-}" "$build/bin/$server_bin" --listen 127.0.0.1:0 --db "$uri" \
    --data-dir "$root/assets/Data" --trusted-proxies 127.0.0.1 --per-address-connections 0 \
    $server_args >"$log.out" 2>"$log.err" &
  echo $! >>"$state/instance.pids"
  for _ in $(seq 200); do
    if grep -q 'listening on' "$log.out" 2>/dev/null; then
      sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$log.out"
      return
    fi
    sleep 0.05
  done
  cat "$log.err" >&2
  die "instance $n did not start"
}

start() {
  [ -e "$state" ] && die "$state exists: run \"$0 stop\" first"
  [ -x "$build/bin/$server_bin" ] || die "build $server_bin in $build first"
  command -v haproxy >/dev/null || die "haproxy is missing (scripts/setup installs it)"
  mkdir -p "$state"
  # Whatever fails half-way, nothing stays behind.
  trap 'echo "run-local: start failed; stopping what did start" >&2; stop >/dev/null' EXIT
  start_postgres
  local uri="postgresql://hoof@127.0.0.1:$pg_port/postgres"
  cp "$here/haproxy.cfg" "$state/haproxy.cfg"
  for n in $(seq "$instances"); do
    local address
    address=$(start_instance "$n" "$uri")
    echo "    server s$n $address check" >>"$state/haproxy.cfg"
    say "instance $n on $address"
  done
  HOOF_LB_BIND=$lb_bind HOOF_LB_PER_ADDRESS=$per_address HOOF_LB_REQUEST_SECONDS=$request_seconds \
    pinned "$lb_cpus" haproxy -f "$state/haproxy.cfg" -db >"$state/haproxy.log" 2>&1 &
  echo $! >"$state/haproxy.pid"
  for _ in $(seq 100); do
    if curl -sf -o /dev/null "http://$lb_bind/health"; then
      say "HAProxy on $lb_bind: point the game at http://$lb_bind"
      trap - EXIT
      return
    fi
    sleep 0.1
  done
  cat "$state/haproxy.log" >&2
  die "HAProxy does not answer on $lb_bind"
}

stop() {
  [ -d "$state" ] || { say "nothing to stop ($state is not there)"; return; }
  [ -f "$state/haproxy.pid" ] && kill "$(cat "$state/haproxy.pid")" 2>/dev/null || true
  if [ -f "$state/instance.pids" ]; then
    # SIGTERM: each instance finishes its requests in flight, then exits.
    while read -r pid; do kill -TERM "$pid" 2>/dev/null || true; done <"$state/instance.pids"
    while read -r pid; do
      for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done <"$state/instance.pids"
  fi
  if [ -f "$state/pg_ctl" ]; then
    as_owner "$(cat "$state/pg_ctl")" -D "$state/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$state"
  say "stopped"
}

status() {
  [ -f "$state/haproxy.cfg" ] || die "not running"
  for log in "$state"/instance*.out; do head -1 "$log"; done
  curl -s "http://$lb_bind/health" && echo
}

case "${1:-}" in
start) start ;;
stop) stop ;;
status) status ;;
*) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
