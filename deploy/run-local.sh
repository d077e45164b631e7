#!/usr/bin/env bash
# Runs the whole multi-instance set-up on this one machine: a PostgreSQL cluster in a
# temporary directory (initdb, pg_ctl), optionally streaming replicas of it, N
# hoofcharge-server instances over it and HAProxy in front of them (deploy/haproxy.cfg),
# and stops it all again.
#
#   deploy/run-local.sh [--replicas N] start
#                          starts everything; prints the address to point the game at.
#                          With N replicas (default 0) each instance gets --db-replica for
#                          every one of them and sends its read-only requests there
#   deploy/run-local.sh stop    stops everything started by "start" and removes its files
#   deploy/run-local.sh status  the instances as HAProxy's health checks see them, and
#                               each replica's stream and replay delay
#   deploy/run-local.sh replica-stop K | replica-start K
#                          stops replica K (1..N) at once (as a crashed one would be) /
#                          starts it again and waits until it streams
#   deploy/run-local.sh replicas-synced
#                          waits until every running replica has replayed all the
#                          primary has written so far (e.g. after seeding a board)
#
# env: HOOF_BUILD=build (where bin/hoofcharge-server is)  HOOF_INSTANCES=3
#      HOOF_REPLICAS=0 (as --replicas)  HOOF_REPLICA_PORTS="" (one port per replica;
#      default: the primary's port + 1, + 2, ...)
#      HOOF_INSTANCE_PORTS="" (one port per instance; default: any free port; a port outside
#      the kernel's ephemeral range can be taken again after a restart, where a free port
#      from inside it may meanwhile be the source port of some outgoing connection)
#      HOOF_LB_BIND=127.0.0.1:8787  HOOF_LB_PER_ADDRESS=64  HOOF_LB_REQUEST_SECONDS=10
#      HOOF_LB_THREADS (HAProxy's nbthread; default: the CPUs it may run on)
#      HOOF_PG_PORT=55432
#      HOOF_STATE=/tmp/hoof-deploy (what "stop" needs)  HOOF_SERVER_ARGS="" (more flags for
#      every instance, e.g. "--pwhash-ops min --pwhash-mem min" for a load test)
#      HOOF_SERVER_BIN=hoofcharge-server (the benchmark runs its ceiling the same way)
#      HOOF_PG_OPTIONS="" (more server settings for the primary and the replicas, e.g.
#      "-c shared_buffers=1GB")
#      HOOF_DEADLINE=60 (seconds each piece may take to become ready)
#      CPU pinning (taskset lists), for load tests: HOOF_INSTANCE_CPUS="0-1 2-3 4-5" (one
#      list per instance), HOOF_LB_CPUS=6-7, HOOF_PG_CPUS=8-10, HOOF_REPLICA_CPUS="11 12"
#      (one list per replica) (empty: not pinned)
# initdb refuses to run as root: as root the clusters run as the user "nobody".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${HOOF_BUILD:-$root/build}
instances=${HOOF_INSTANCES:-3}
replicas=${HOOF_REPLICAS:-0}
lb_bind=${HOOF_LB_BIND:-127.0.0.1:8787}
per_address=${HOOF_LB_PER_ADDRESS:-64}
request_seconds=${HOOF_LB_REQUEST_SECONDS:-10}
pg_port=${HOOF_PG_PORT:-55432}
state=${HOOF_STATE:-/tmp/hoof-deploy}
server_args=${HOOF_SERVER_ARGS:-}
server_bin=${HOOF_SERVER_BIN:-hoofcharge-server}
read -r -a instance_cpus <<<"${HOOF_INSTANCE_CPUS:-}"
read -r -a instance_ports <<<"${HOOF_INSTANCE_PORTS:-}"
read -r -a replica_cpus <<<"${HOOF_REPLICA_CPUS:-}"
read -r -a replica_ports <<<"${HOOF_REPLICA_PORTS:-}"
lb_cpus=${HOOF_LB_CPUS:-}
lb_threads=${HOOF_LB_THREADS:-}
pg_cpus=${HOOF_PG_CPUS:-}
pg_options=${HOOF_PG_OPTIONS:-}
deadline=${HOOF_DEADLINE:-60}

say() { echo "run-local: $*"; }
die() { echo "run-local: $*" >&2; exit 1; }

find_bin() {
  command -v "$1" 2>/dev/null && return
  printf '%s\n' /usr/lib/postgresql/*/bin/"$1" | grep -v '\*' | sort -V | tail -1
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

# poll SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds (status 0) or
# SECONDS have passed (status 1).
poll() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# sql PORT QUERY: one value from the cluster on PORT.
sql() { psql -qAtX -h 127.0.0.1 -p "$1" -U hoof -d postgres -c "$2" 2>/dev/null; }

# PostgreSQL's own settings for a cluster on PORT with its socket in DIR. Both kinds keep
# enough WAL senders and slots for the replicas; a replica needs at least the primary's
# max_connections.
pg_settings() {
  echo "-c listen_addresses=127.0.0.1 -c port=$1 -c unix_socket_directories='$2' \
        -c max_connections=200 -c max_wal_senders=16 -c max_replication_slots=16 \
        -c max_slot_wal_keep_size=1GB -c hot_standby=on $3 $pg_options"
}

# pg_start DATA_DIR LOG CPUS OPTIONS: pg_ctl start, waiting (-w) until the cluster takes
# connections (a replica: once it has reached a consistent state).
pg_start() {
  (pinned "$3" "${owner[@]}" "$(cat "$state/pg_ctl")" -D "$1" -l "$2" -w -t "$deadline" \
    -o "$4" start) >/dev/null
}

start_postgres() {
  local initdb
  initdb=$(find_bin initdb) || true
  [ -n "$initdb" ] || die "initdb not found (scripts/setup installs postgresql)"
  # The other programs of the same PostgreSQL version sit beside initdb.
  initdb=$(readlink -f "$initdb")
  echo "$(dirname "$initdb")/pg_ctl" >"$state/pg_ctl"
  mkdir -p "$state/pg"
  [ "$(id -u)" -eq 0 ] && chown nobody "$state/pg"
  # -A trust also lets replication connections in from loopback (pg_hba.conf).
  as_owner "$initdb" -D "$state/pg/data" -U hoof -A trust -E UTF8 --no-locale >"$state/initdb.log" 2>&1 ||
    { cat "$state/initdb.log" >&2; die "initdb failed"; }
  # TCP on loopback, as instances on other machines would reach it (there: a real address,
  # password or certificate authentication instead of "trust").
  pg_start "$state/pg/data" "$state/pg/server.log" "$pg_cpus" \
    "$(pg_settings "$pg_port" "$state/pg" "-c cluster_name=primary")" ||
    { cat "$state/pg/server.log" >&2; die "PostgreSQL did not start"; }
  say "PostgreSQL primary on 127.0.0.1:$pg_port (data in $state/pg/data)"
}

replica_port() { echo "${replica_ports[$(($1 - 1))]:-$((pg_port + $1))}"; }

# True while replica K's WAL receiver streams from the primary.
streaming() {
  [ "$(sql "$(cat "$state/replica$1/port")" "SELECT status FROM pg_stat_wal_receiver")" = streaming ]
}

start_replica_cluster() {
  local k=$1 dir=$state/replica$1
  pg_start "$dir/data" "$dir/server.log" "$(cat "$dir/cpus")" "$(cat "$dir/options")" ||
    { tail -n 20 "$dir/server.log" >&2; die "replica $k did not start"; }
  poll "$deadline" streaming "$k" ||
    { tail -n 20 "$dir/server.log" >&2; die "replica $k started but does not stream from the primary"; }
}

# Replica K: a base backup of the primary (-R: standby.signal and primary_conninfo written
# for it) that streams over its own replication slot, so the primary keeps the WAL it has
# not received yet while it is stopped (up to max_slot_wal_keep_size).
start_replica() {
  local k=$1 dir=$state/replica$1 port
  port=$(replica_port "$k")
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
  # The slot is made, reserving WAL, before the backup starts: the one -C would make comes
  # after the backup's start, and a checkpoint in between could remove a segment it needs.
  as_owner "$(dirname "$(cat "$state/pg_ctl")")/psql" -h 127.0.0.1 -p "$pg_port" -U hoof \
    -d postgres -qAtc "SELECT pg_create_physical_replication_slot('replica$k', true)" \
    >/dev/null || die "cannot make the replication slot of replica $k"
  as_owner "$(dirname "$(cat "$state/pg_ctl")")/pg_basebackup" -h 127.0.0.1 -p "$pg_port" -U hoof \
    -D "$dir/data" -R -X stream -S "replica$k" >"$dir/basebackup.log" 2>&1 ||
    { cat "$dir/basebackup.log" >&2; die "pg_basebackup for replica $k failed"; }
  echo "$port" >"$dir/port"
  echo "${replica_cpus[$((k - 1))]:-}" >"$dir/cpus"
  pg_settings "$port" "$dir" "-c cluster_name=replica$k" >"$dir/options"
  start_replica_cluster "$k"
  say "replica $k on 127.0.0.1:$port, streaming (data in $dir/data)"
}

replica_uris() {
  local k
  for k in $(seq "$replicas"); do
    printf -- '--db-replica postgresql://hoof@127.0.0.1:%s/postgres ' "$(cat "$state/replica$k/port")"
  done
}

start_instance() {
  local n=$1 uri=$2 extra=$3
  local log="$state/instance$n"
  # shellcheck disable=SC2086
  pinned "${instance_cpus[$((n - 1))]:-}" "$build/bin/$server_bin" \
    --listen "127.0.0.1:${instance_ports[$((n - 1))]:-0}" --db "$uri" \
    $extra --data-dir "$root/assets/Data" --trusted-proxies 127.0.0.1 --per-address-connections 0 \
    $server_args >"$log.out" 2>"$log.err" &
  echo $! >>"$state/instance.pids"
  local pid=$!
  # shellcheck disable=SC2317 # called by poll
  listening() { grep -q 'listening on' "$log.out" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; }
  poll "$deadline" listening
  if grep -q 'listening on' "$log.out" 2>/dev/null; then
    sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$log.out"
    return
  fi
  cat "$log.err" >&2
  die "instance $n did not start"
}

# HAProxy's threads: as asked, else one per CPU it may run on.
lb_thread_count() {
  if [ -n "$lb_threads" ]; then echo "$lb_threads"
  elif [ -n "$lb_cpus" ]; then taskset -c "$lb_cpus" nproc
  else nproc
  fi
}

start() {
  [ -e "$state" ] && die "$state exists: run \"$0 stop\" first"
  [ -x "$build/bin/$server_bin" ] || die "build $server_bin in $build first"
  command -v haproxy >/dev/null || die "haproxy is missing (scripts/setup installs it)"
  [[ $replicas =~ ^[0-9]+$ ]] || die "--replicas takes a whole number, not \"$replicas\""
  [ "$replicas" -eq 0 ] || command -v psql >/dev/null || die "psql is missing (scripts/setup installs postgresql)"
  mkdir -p "$state"
  # Whatever fails half-way, nothing stays behind.
  trap 'echo "run-local: start failed; stopping what did start" >&2; stop >/dev/null' EXIT
  echo "$pg_port" >"$state/pg_port"
  echo "$lb_bind" >"$state/lb_bind"
  start_postgres
  echo "$replicas" >"$state/replicas"
  for k in $(seq "$replicas"); do start_replica "$k"; done
  local uri="postgresql://hoof@127.0.0.1:$pg_port/postgres" extra
  extra=$(replica_uris)
  cp "$here/haproxy.cfg" "$state/haproxy.cfg"
  for n in $(seq "$instances"); do
    local address
    address=$(start_instance "$n" "$uri" "$extra")
    echo "    server s$n $address check" >>"$state/haproxy.cfg"
    say "instance $n on $address"
  done
  local threads
  threads=$(lb_thread_count)
  HOOF_LB_BIND=$lb_bind HOOF_LB_PER_ADDRESS=$per_address HOOF_LB_REQUEST_SECONDS=$request_seconds \
    HOOF_LB_THREADS=$threads pinned "$lb_cpus" haproxy -f "$state/haproxy.cfg" -db \
    >"$state/haproxy.log" 2>&1 &
  echo $! >"$state/haproxy.pid"
  local lb_pid=$!
  lb_answers() { curl -sf -o /dev/null "http://$lb_bind/health" || ! kill -0 "$lb_pid" 2>/dev/null; }
  if poll "$deadline" lb_answers && kill -0 "$lb_pid" 2>/dev/null; then
    say "HAProxy on $lb_bind ($threads threads): point the game at http://$lb_bind"
    trap - EXIT
    return
  fi
  cat "$state/haproxy.log" >&2
  die "HAProxy does not answer on $lb_bind"
}

gone() { ! kill -0 "$1" 2>/dev/null; }

pg_stop() { as_owner "$(cat "$state/pg_ctl")" -D "$1" -m "$2" -w stop >/dev/null 2>&1; }

stop() {
  [ -d "$state" ] || { say "nothing to stop ($state is not there)"; return; }
  if [ -f "$state/haproxy.pid" ]; then kill "$(cat "$state/haproxy.pid")" 2>/dev/null || true; fi
  if [ -f "$state/instance.pids" ]; then
    # SIGTERM: each instance finishes its requests in flight, then exits.
    while read -r pid; do kill -TERM "$pid" 2>/dev/null || true; done <"$state/instance.pids"
    while read -r pid; do
      poll 15 gone "$pid" || { kill -KILL "$pid" 2>/dev/null || true; }
    done <"$state/instance.pids"
  fi
  if [ -f "$state/pg_ctl" ]; then
    for dir in "$state"/replica*/; do
      [ -f "$dir/data/postmaster.pid" ] && { pg_stop "$dir/data" fast || true; }
    done
    [ -f "$state/pg/data/postmaster.pid" ] && { pg_stop "$state/pg/data" fast || true; }
  fi
  rm -rf "$state"
  say "stopped"
}

replica_dir() {
  [ -f "$state/replicas" ] || die "not running"
  { [[ ${1:-} =~ ^[1-9][0-9]*$ ]] && [ "$1" -le "$(cat "$state/replicas")" ]; } ||
    die "no replica \"${1:-}\": this set-up has $(cat "$state/replicas") (1..N)"
  echo "$state/replica$1"
}

# Immediate shutdown: the replica drops its connections at once, as a crash would.
replica_stop() {
  local dir
  dir=$(replica_dir "${1:-}")
  [ -f "$dir/data/postmaster.pid" ] || die "replica $1 is not running"
  pg_stop "$dir/data" immediate || die "replica $1 did not stop (see $dir/server.log)"
  say "replica $1 stopped"
}

replica_start() {
  local dir
  dir=$(replica_dir "${1:-}")
  [ -f "$dir/data/postmaster.pid" ] && die "replica $1 is running already"
  start_replica_cluster "$1"
  say "replica $1 started again on 127.0.0.1:$(cat "$dir/port"), streaming"
}

# True once every running replica has replayed the primary's WAL up to position $target.
replayed() {
  local dir caught_up
  for dir in "$state"/replica*/; do
    [ -f "$dir/data/postmaster.pid" ] || continue
    caught_up=$(sql "$(cat "$dir/port")" \
      "SELECT pg_last_wal_replay_lsn() >= '$target'::pg_lsn") || return 1
    [ "$caught_up" = t ] || return 1
  done
}

replicas_synced() {
  [ -f "$state/replicas" ] || die "not running"
  target=$(sql "$(cat "$state/pg_port")" "SELECT pg_current_wal_lsn()") ||
    die "the primary does not answer"
  poll "$deadline" replayed || die "the replicas have not replayed up to $target within ${deadline} s"
  say "every running replica has replayed the primary's WAL up to $target"
}

status() {
  [ -f "$state/haproxy.cfg" ] || die "not running"
  for log in "$state"/instance*.out; do head -1 "$log"; done
  for dir in "$state"/replica*/; do
    [ -f "$dir/port" ] || continue
    local port k
    port=$(cat "$dir/port")
    k=${dir%/}
    k=${k##*replica}
    if [ -f "$dir/data/postmaster.pid" ]; then
      echo "replica $k on 127.0.0.1:$port: $(sql "$port" "SELECT coalesce(status, 'no stream') ||
        ', replayed up to ' || coalesce(pg_last_wal_replay_lsn()::text, '?') ||
        ', last replayed commit ' || coalesce(round(extract(epoch FROM
        now() - pg_last_xact_replay_timestamp()))::text || ' s ago', 'none yet')
        FROM (SELECT 1) one LEFT JOIN pg_stat_wal_receiver ON true")"
    else
      echo "replica $k on 127.0.0.1:$port: stopped"
    fi
  done
  curl -s "http://$(cat "$state/lb_bind")/health" && echo
}

command=''
while [ $# -gt 0 ]; do
  case $1 in
    --replicas) [ $# -ge 2 ] || die "--replicas needs a number"; replicas=$2; shift 2 ;;
    --replicas=*) replicas=${1#*=}; shift ;;
    -*) die "unknown option $1 (usage: $0 [--replicas N] start|stop|status|...)" ;;
    *) [ -z "$command" ] || break; command=$1; shift ;;
  esac
done

case "$command" in
start) start ;;
stop) stop ;;
status) status ;;
replica-stop) replica_stop "${1:-}" ;;
replica-start) replica_start "${1:-}" ;;
replicas-synced) replicas_synced ;;
*)
  echo "usage: $0 [--replicas N] start | stop | status | replica-stop K | replica-start K |" \
    "replicas-synced" >&2
  exit 2
  ;;
esac
