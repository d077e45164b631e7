#!/usr/bin/env bash
# How the cost of a deep read grows with the board: the same requests against a board of
# SMALL players and one of LARGE players (seeded by scripts/seed-players), on one server
# instance, in one run. Each figure is the mean time of SAMPLES different requests (a
# request is never repeated, so no page cache answers it), sent one after the other:
#   - the rank of the last player: /player/ID of the SAMPLES bottom players;
#   - the game's own leaderboard request for the board's last page(s):
#     /pig/userscoretop.json?pages=LAST-j&pagesize=30;
#   - page 10,000 of /leaderboard.json (20 to 39 rows a page, one size a request; past the
#     end of a board too small to have it, which still costs the reading);
#   - the last page(s) of /leaderboard.json (30 rows a page).
# Prints each figure with its p99 and errors (a reply that is not 200 or lacks what a good
# one holds), and a ratio line LARGE / SMALL per figure (target: at most 2).
#
# usage: bench/server/run_scale.sh [BUILD_DIR]          (default: build-release)
# env:   BACKEND=sqlite|postgres SMALL=10000 LARGE=10000000 SAMPLES=20 SERVER_THREADS=4
#        SERVER_CPUS=0-3 CLIENT_CPUS=4 PG_CPUS=5-7 (taskset lists; keep them apart)
#        WORK_DIR (the databases; 10^7 players take about 3 GB; default: a new /tmp folder)
# Seeding 10^7 players takes about 2 minutes into SQLite, 4 into PostgreSQL. Ranks and
# deep pages come from the board's counts (server/SchemaSteps.h), so a deep read costs
# about as much at 10^7 as at 10^4 (about 0.2-0.6 ms on SQLite); the run takes about as
# long as the seeding. A board too small for page 10,000 answers it empty, which is cheaper
# than a page with rows: compare the last-page figures for a page that exists on both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-release}
backend=${BACKEND:-sqlite}
small=${SMALL:-10000}
large=${LARGE:-10000000}
samples=${SAMPLES:-20}
server_threads=${SERVER_THREADS:-4}
server_cpus=${SERVER_CPUS:-0-3}
client_cpus=${CLIENT_CPUS:-4}
pg_cpus=${PG_CPUS:-5-7}

say() { echo "run_scale: $*" >&2; }
die() { say "$*"; exit 1; }
case $backend in sqlite | postgres) ;; *) die "BACKEND is sqlite or postgres, not $backend" ;; esac
for tool in curl taskset awk sort; do command -v "$tool" >/dev/null || die "$tool is missing"; done
for bin in hoofcharge-server hoofcharge-seed-players; do
  [ -x "$build/bin/$bin" ] || die "build $bin in $build first"
done
[ "$backend" = sqlite ] && { command -v sqlite3 >/dev/null || die "sqlite3 is missing"; }
[ "$backend" = postgres ] && { command -v psql >/dev/null || die "psql is missing"; }

work=${WORK_DIR:-$(mktemp -d)}
mkdir -p "$work"
server_pid=
pg_state=$work/pg
cleanup() {
  [ -n "$server_pid" ] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  [ -f "$pg_state/dir" ] && bash "$root/tests/server/pg-cluster.sh" stop "$pg_state" >/dev/null 2>&1
  [ -z "${WORK_DIR:-}" ] && rm -rf "$work"
  return 0
}
trap cleanup EXIT

# The database of a board of N players; made and seeded here.
database_for() {
  local n=$1
  if [ "$backend" = sqlite ]; then
    echo "$work/board-$n.db"
  else
    local admin
    admin=$(cat "$pg_state/uri")
    echo "${admin/\/postgres\?//board_$n?}"
  fi
}

seed_board() {
  local n=$1 db
  db=$(database_for "$n")
  if [ "$backend" = sqlite ]; then
    rm -f "$db" "$db-wal" "$db-shm"
  else
    psql -q "$(cat "$pg_state/uri")" -c "DROP DATABASE IF EXISTS board_$n" -c "CREATE DATABASE board_$n"
  fi
  say "seeding $n players"
  HOOF_BUILD=$build "$root/scripts/seed-players" "$n" --db "$db" >&2
}

# Runs SQL on the board of N players (its rows, "|" between values).
board_sql() {
  if [ "$backend" = sqlite ]; then
    sqlite3 "$(database_for "$1")" "$2"
  else
    psql -qAt "$(database_for "$1")" -c "$2"
  fi
}

start_server() {
  local db=$1 log=$work/server.log
  taskset -c "$server_cpus" "$build/bin/hoofcharge-server" --listen 127.0.0.1:0 --db "$db" \
    --data-dir "$root/assets/Data" --threads "$server_threads" --per-address-connections 0 \
    >"$log" 2>"$log.err" &
  server_pid=$!
  for _ in $(seq 600); do
    base=$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/http:\/\/\1/p' "$log" | head -1)
    [ -n "$base" ] && return
    kill -0 "$server_pid" 2>/dev/null || { cat "$log.err" >&2; die "the server did not start"; }
    sleep 0.1
  done
  die "the server did not start in 60 s"
}

stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

# time_requests NEEDLE URL...: the requests one after the other over one kept-alive
# connection; prints "mean_ms p99_ms errors", an error being a reply other than 200 or one
# without NEEDLE.
time_requests() {
  local needle=$1 args=() i=0 errors=0 dir
  shift
  dir=$(mktemp -d)
  for url in "$@"; do
    i=$((i + 1))
    args+=(-o "$dir/$i" "$url")
  done
  taskset -c "$client_cpus" curl -s -w '%{http_code} %{time_total}\n' "${args[@]}" >"$dir/times" || true
  i=0
  while read -r status _; do
    i=$((i + 1))
    [ "$status" = 200 ] && grep -qF -- "$needle" "$dir/$i" || errors=$((errors + 1))
  done <"$dir/times"
  errors=$((errors + $# - i))
  cut -d' ' -f2 "$dir/times" | sort -g | awk -v errors="$errors" '
    { t[NR] = $1 * 1000; sum += t[NR] }
    END { i = int(NR * 0.99 + 0.999); if (i > NR) i = NR
          if (NR == 0) { print "0 0 " errors; exit }
          printf "%.2f %.2f %d\n", sum / NR, t[i], errors }'
  rm -rf "$dir"
}

declare -A figures
measure_board() {
  local n=$1 db last_page urls=() ids
  db=$(database_for "$n")
  start_server "$db"
  curl -sf -o /dev/null "$base/health" || die "the server on $n players does not answer /health"
  last_page=$(((n + 29) / 30))
  ids=$(board_sql "$n" "SELECT id FROM accounts ORDER BY score, id DESC LIMIT $samples")
  urls=()
  for id in $ids; do urls+=("$base/player/$id"); done
  figures[rank,$n]=$(time_requests 'rank-value' "${urls[@]}")
  urls=()
  for j in $(seq 0 $((samples - 1))); do
    urls+=("$base/pig/userscoretop.json?pages=$((last_page - j))&pagesize=30")
  done
  figures[game,$n]=$(time_requests '"code":"1"' "${urls[@]}")
  urls=()
  for j in $(seq 0 $((samples - 1))); do
    urls+=("$base/leaderboard.json?pages=10000&pagesize=$((20 + j % 20))")
  done
  figures[page10k,$n]=$(time_requests '"code":"1"' "${urls[@]}")
  urls=()
  for j in $(seq 0 $((samples - 1))); do
    urls+=("$base/leaderboard.json?pages=$((last_page - j))&pagesize=30")
  done
  figures[lastpage,$n]=$(time_requests '"rank"' "${urls[@]}")
  stop_server
}

if [ "$backend" = postgres ]; then
  taskset -c "$pg_cpus" bash "$root/tests/server/pg-cluster.sh" start "$pg_state" >&2
  grep -q '^skip:' "$pg_state/uri" && die "$(cat "$pg_state/uri")"
fi
declare -A seeded
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for n in "$small" "$large"; do
  started=$SECONDS
  seed_board "$n"
  seeded[$n]=$((SECONDS - started))
  measure_board "$n"
done

declare -A labels=([rank]="rank of the last player (/player/ID)" [game]="game's board request, last page"
        [page10k]="page 10,000 of /leaderboard.json" [lastpage]="last page of /leaderboard.json")
echo
echo "machine: $(nproc) cores, load average before the run $load_before; backend $backend"
pg_note=
[ "$backend" = postgres ] && pg_note="; PostgreSQL on $pg_cpus (fsync off: these are reads)"
echo "(server on CPUs $server_cpus, $server_threads threads; curl on $client_cpus$pg_note)."
echo "Boards seeded by scripts/seed-players: $small players in ${seeded[$small]} s, $large in ${seeded[$large]} s."
echo "Each figure: $samples different requests, one after the other."
printf '%-40s %10s %10s %10s %8s\n' "figure" "players" "mean ms" "p99 ms" "errors"
ratios=()
for key in rank game page10k lastpage; do
  for n in "$small" "$large"; do
    read -r mean p99 errors <<<"${figures[$key,$n]}"
    printf '%-40s %10s %10s %10s %8s\n' "${labels[$key]}" "$n" "$mean" "$p99" "$errors"
  done
  ratios+=("$(awk -v a="${figures[$key,$large]%% *}" -v b="${figures[$key,$small]%% *}" \
    -v label="${labels[$key]}" -v big="$large" -v little="$small" \
    'BEGIN {printf "%s %s/%s (target <= 2) = %.2f (%s vs %s ms)", label, big, little, a / b, a, b}')")
done
(IFS=';'; echo "ratios: ${ratios[*]}" | sed 's/;/; /g')
