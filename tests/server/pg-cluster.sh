#!/usr/bin/env bash
# Starts or stops the throw-away PostgreSQL cluster of the server tests.
#
#   pg-cluster.sh start STATE_DIR   makes a cluster in a new temporary directory, starts it
#                                   (Unix socket only, no TCP port) and writes the URI of
#                                   its "postgres" database to STATE_DIR/uri
#   pg-cluster.sh stop STATE_DIR    stops that cluster (and its replicas) and removes its
#                                   directory
#   pg-cluster.sh replica STATE_DIR NAME
#                                   makes a streaming replica of that cluster (pg_basebackup
#                                   -R) in the cluster's directory, starts it on a socket
#                                   directory of its own and prints that directory
#   pg-cluster.sh replica-stop STATE_DIR NAME
#                                   stops the replica NAME (at once, as a crash would) and
#                                   removes it
#
# Where PostgreSQL is not installed, "start" writes "skip: REASON" to STATE_DIR/uri and
# succeeds, and the PostgreSQL tests skip with that reason. initdb refuses to run as root,
# so as root the cluster runs as the user "nobody".
set -euo pipefail
action=${1:?usage: pg-cluster.sh start|stop STATE_DIR}
state=${2:?usage: pg-cluster.sh start|stop STATE_DIR}
mkdir -p "$state"

find_bin() {
  command -v "$1" 2>/dev/null && return
  local found
  found=$(ls -d /usr/lib/postgresql/*/bin/"$1" 2>/dev/null | sort -V | tail -1)
  [ -n "$found" ] && echo "$found"
}

# A replica's replication slot: slot names take lower-case letters, digits and _ only.
slot_of() {
  local name=${1,,}
  echo "replica_${name//-/_}"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case "$action" in
start)
  initdb=$(find_bin initdb || true)
  pg_ctl=$(find_bin pg_ctl || true)
  if [ -z "$initdb" ] || [ -z "$pg_ctl" ]; then
    echo "skip: PostgreSQL is not installed (no initdb or pg_ctl; scripts/setup installs it)" \
      >"$state/uri"
    echo "pg-cluster: PostgreSQL is not installed; the PostgreSQL tests will be skipped"
    exit 0
  fi
  [ -f "$state/dir" ] && "$0" stop "$state"
  base=$(mktemp -d /tmp/hoof-pg.XXXXXX)
  echo "$base" >"$state/dir"
  [ "$(id -u)" -eq 0 ] && chown nobody "$base"
  as_owner "$initdb" -D "$base/data" -U hoof -A trust -E UTF8 --no-locale --no-sync \
    >"$base/initdb.log" 2>&1 || { cat "$base/initdb.log" >&2; exit 1; }
  # Unix socket in the cluster's own directory: no port to collide with anything.
  as_owner "$pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$base' -c max_connections=300 \
        -c fsync=off -c full_page_writes=off" start >/dev/null ||
    { cat "$base/server.log" >&2; exit 1; }
  echo "postgresql:///postgres?host=$base&user=hoof" >"$state/uri"
  echo "pg-cluster: running in $base"
  ;;
replica)
  name=${3:?usage: pg-cluster.sh replica STATE_DIR NAME}
  [[ "$name" =~ ^[A-Za-z0-9_-]+$ ]] || { echo "pg-cluster: bad replica name" >&2; exit 2; }
  base=$(cat "$state/dir")
  pg_ctl=$(find_bin pg_ctl)
  basebackup=$(find_bin pg_basebackup)
  dir="$base/replica-$name"
  as_owner mkdir -p "$dir"
  # A slot of its own, made (and reserving WAL) before the backup starts, keeps every
  # segment from the backup's start on. Without it, or with the slot pg_basebackup -C makes
  # only once the backup has begun, another test's checkpoint could remove a segment before
  # the backup's WAL stream asked for it. -R names the slot for the replica.
  as_owner "$(find_bin psql)" -h "$base" -U hoof -d postgres -qAtc \
    "SELECT pg_create_physical_replication_slot('$(slot_of "$name")', true)" >/dev/null ||
    { echo "pg-cluster: cannot make the replication slot of $name" >&2; exit 1; }
  as_owner "$basebackup" -d "host=$base user=hoof" -D "$dir/data" -R -X stream --checkpoint=fast \
    -S "$(slot_of "$name")" --no-sync \
    >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; exit 1; }
  # The primary's socket directory, copied with its settings, is not this one's.
  as_owner "$pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=300 \
        -c fsync=off -c hot_standby=on" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  echo "$dir"
  ;;
replica-stop)
  name=${3:?usage: pg-cluster.sh replica-stop STATE_DIR NAME}
  [[ "$name" =~ ^[A-Za-z0-9_-]+$ ]] || { echo "pg-cluster: bad replica name" >&2; exit 2; }
  base=$(cat "$state/dir")
  dir="$base/replica-$name"
  as_owner "$(find_bin pg_ctl)" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  # The slot would hold WAL for a replica that is gone; its sender may take a moment to end.
  psql=$(find_bin psql)
  for _ in $(seq 50); do
    as_owner "$psql" -h "$base" -U hoof -d postgres -qAtc \
      "SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots
       WHERE slot_name = '$(slot_of "$name")' AND NOT active" >/dev/null 2>&1 &&
      [ -z "$(as_owner "$psql" -h "$base" -U hoof -d postgres -qAtc \
        "SELECT 1 FROM pg_replication_slots WHERE slot_name = '$(slot_of "$name")'")" ] && break
    sleep 0.1
  done
  ;;
stop)
  if [ -f "$state/dir" ]; then
    base=$(cat "$state/dir")
    pg_ctl=$(find_bin pg_ctl || true)
    if [ -n "$pg_ctl" ]; then
      for replica in "$base"/replica-*/data; do
        [ -d "$replica" ] && as_owner "$pg_ctl" -D "$replica" -m immediate -w stop >/dev/null 2>&1
      done
      [ -d "$base/data" ] && as_owner "$pg_ctl" -D "$base/data" -m immediate -w stop >/dev/null 2>&1
    fi
    true
    rm -rf "$base"
    rm -f "$state/dir"
  fi
  rm -f "$state/uri"
  ;;
*)
  echo "usage: pg-cluster.sh start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
