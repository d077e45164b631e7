#!/usr/bin/env bash
# Loads the game server with wrk on loopback, all in one run: the leaderboard and signed
# score uploads against
#   - one SQLite instance, directly;
#   - HAProxy with 1 and with 3 instances over PostgreSQL (deploy/run-local.sh);
#   - HAProxy with 1 instance over PostgreSQL with --group-commit off (one transaction a
#     write), the uploads only, in the order on, off, off, on, each figure the mean of its
#     two runs (a server without the setting: the row is left out);
# each beside its ceiling: the same set-up with bench_server_ceiling (the server with a
# constant answer) in place of hoofcharge-server. Prints requests/s, p99 latency, errors
# and each load's share of its ceiling, then the ratio lines: uploads on 3 instances over 1
# (target >= 2, p99 <= 10 ms) and on 1 instance with group commit over without (target >= 3).
#
# usage: bench/server/run_wrk.sh [BUILD_DIR]          (default: build-release)
# env:   DURATION=10s CONNECTIONS=64 WRK_THREADS=3 SERVER_THREADS=16 POOL_SIZE=8 PLAYERS=240
#        CPU sets (taskset lists; keep them apart): INSTANCE_CPUS="0-1 2-3 4-5" (one per
#        instance; the SQLite instance takes the first) LB_CPUS=6-8 PG_CPUS=9-11
#        WRK_CPUS=12-14 (HAProxy runs one thread per CPU of its set).
#        PG_OPTIONS="" (more PostgreSQL settings for its cluster, e.g.
#        "-c synchronous_commit=off" to take the disk's flush time out of the uploads; the
#        report says so). A worker thread waits for the database while PostgreSQL works on
#        its statement, so an instance runs more threads (SERVER_THREADS=16) than it has CPUs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=wrk_figures.sh
source "$here/wrk_figures.sh"
# shellcheck source=ports.sh
source "$here/ports.sh"
build=${1:-$root/build-release}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
wrk_threads=${WRK_THREADS:-3}
server_threads=${SERVER_THREADS:-16}
players=${PLAYERS:-240}
instance_cpus=${INSTANCE_CPUS:-0-1 2-3 4-5}
lb_cpus=${LB_CPUS:-6-8}
pg_cpus=${PG_CPUS:-9-11}
wrk_cpus=${WRK_CPUS:-12-14}
signing_key=Hc8pG2bQ
board="/pig/userscoretop.json?pages=1&pagesize=30"
first_cpus=${instance_cpus%% *}

for tool in wrk taskset curl md5sum haproxy; do
  command -v "$tool" >/dev/null || { echo "run_wrk: $tool is missing" >&2; exit 1; }
done
for bin in hoofcharge-server bench_server_ceiling; do
  [ -x "$build/bin/$bin" ] || { echo "run_wrk: build $bin in $build first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
deploy_state=$(mktemp -u /tmp/hoof-bench-deploy.XXXXXX)  # readable by the cluster's user
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  HOOF_STATE=$deploy_state "$root/deploy/run-local.sh" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The players are registered from one address, and the uploads carry far more bones than
# play earns (so that every signature is new): both budgets are lifted.
server_flags=(--threads "$server_threads" --pwhash-ops min --pwhash-mem min
              --signing-key "$signing_key" --registrations-per-address-hour 1000000
              --chest-bone-award 1000000000)

# Starts one program on the first instance's CPUs; sets $base. (Not in a command
# substitution: the pid must reach this shell's list for the clean-up.)
start_direct() {
  local log=$1
  shift
  # One address (wrk) opens every connection: no per-address limit here.
  taskset -c "$first_cpus" "$@" --listen 127.0.0.1:0 --data-dir "$root/assets/Data" \
    --per-address-connections 0 "${server_flags[@]}" >"$log" 2>"$log.err" &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q 'listening on' "$log" 2>/dev/null; then
      base="http://$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$log" | head -1)"
      return
    fi
    sleep 0.05
  done
  echo "run_wrk: $* did not start" >&2
  cat "$log.err" >&2
  exit 1
}

stop_direct() {
  cat "$work"/*.log.err >>"$work/refusals.log" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}

# Starts HAProxy with N instances of BIN over a new PostgreSQL cluster, with more server
# flags if given; sets $base. The two listeners that take fixed ports get them from outside
# the ephemeral range, and a start that lost one anyway is tried again on others (ports.sh).
start_deploy() {
  local n=$1 bin=$2 extra=${3:-}
  HOOF_STATE=$deploy_state HOOF_BUILD=$build HOOF_INSTANCES=$n HOOF_SERVER_BIN=$bin \
    HOOF_LB_PER_ADDRESS=100000 HOOF_INSTANCE_CPUS=$instance_cpus \
    HOOF_LB_CPUS=$lb_cpus HOOF_PG_CPUS=$pg_cpus HOOF_PG_OPTIONS="${PG_OPTIONS:-}" \
    HOOF_SERVER_ARGS="${server_flags[*]} --db-pool-size ${POOL_SIZE:-8} $extra" \
    start_run_local "$work/deploy.log" || { cat "$work/deploy.log" >&2; exit 1; }
  base="http://127.0.0.1:$lb_port"
}

stop_deploy() {
  cat "$deploy_state"/instance*.err >>"$work/refusals.log" 2>/dev/null || true
  HOOF_STATE=$deploy_state "$root/deploy/run-local.sh" stop >/dev/null
}

# Registers and logs in $players players at $base, gives each a score (for the board),
# and writes "id cookie score" lines to $work/players.
prepare() {
  : >"$work/players"
  for i in $(seq 1 "$players"); do
    local phone reply id cookie key
    phone=$(printf '139%08d' "$i")
    curl -sf -o /dev/null -d "acc=$phone&psw=secret1&name=p$i" "$base/pig/register.json"
    reply=$(curl -sf -D "$work/headers" -d "acc=$phone&psw=secret1" "$base/pig/login.json")
    id=$(sed -n 's/.*"id":"\([0-9]*\)".*/\1/p' <<<"$reply")
    cookie=$(sed -n 's/^[Ss]et-[Cc]ookie: \(hc_session=[^;]*\);.*/\1/p' "$work/headers" | tr -d '\r')
    key=$(printf '%s' "$id-500-$i-1-$signing_key" | md5sum | cut -d' ' -f1)
    curl -sf -o /dev/null -b "$cookie" \
      "$base/pig/score.json?userid=$id&gold=500&score=$i&curpoints=1&appkey=$key"
    echo "$id $cookie $i" >>"$work/players"
  done
  local rows status
  status=$(curl -s -o "$work/board.json" -w '%{http_code}' "$base$board") || status="no reply"
  rows=$(grep -o '"username"' "$work/board.json" | wc -l)
  [ "$rows" -eq 30 ] || {
    echo "run_wrk: leaderboard answered $rows rows, not 30 (HTTP $status: $(head -c 300 "$work/board.json"))" >&2
    exit 1
  }
}

# The upload script: each wrk thread takes its share of the players in turn; every upload
# carries another bone count at the player's score and is signed as the game signs it, so
# each one is a new upload the server accepts (a repeated one would be refused as a
# replay; a rising score could arrive out of order over parallel connections and be
# refused as lower).
cat "$here/md5.lua" >"$work/score.lua"
cat >>"$work/score.lua" <<'LUA'
local count = 0
local threads = {}
function setup(thread)
  count = count + 1
  thread:set("index", count)
  table.insert(threads, thread)
end
function init(args)
  local total = tonumber(os.getenv("WRK_THREADS_TOTAL"))
  local key = os.getenv("SIGNING_KEY")
  players = {}
  local n = 0
  for line in io.lines(os.getenv("PLAYERS_FILE")) do
    n = n + 1
    if n % total == index - 1 then
      local id, cookie, score = line:match("^(%d+) (%S+) (%d+)$")
      table.insert(players, {id = id, cookie = cookie, score = score})
    end
  end
  gold = tonumber(os.getenv("GOLD_BASE"))
  turn = 0
  bad = 0
  signing = key
end
function request()
  turn = turn % #players + 1
  gold = gold + 1
  local p = players[turn]
  local g = tostring(gold)
  local appkey = md5hex(p.id .. "-" .. g .. "-" .. p.score .. "-1-" .. signing)
  local path = "/pig/score.json?userid=" .. p.id .. "&gold=" .. g .. "&score=" .. p.score ..
               "&curpoints=1&appkey=" .. appkey
  return wrk.format("GET", path, {["Cookie"] = p.cookie})
end
function response(status, headers, body)
  if not string.find(body, '"code":"1"', 1, true) then bad = bad + 1 end
end
function done(summary, latency, requests)
  local total = 0
  for _, t in ipairs(threads) do total = total + t:get("bad") end
  print("replies without code 1: " .. total)
end
LUA

runs=0
# Runs wrk (after a 2 s warm-up) and prints "req/s p99 errors".
load() {
  local url=$1 script=${2:-}
  local out="$work/wrk.$RANDOM"
  for phase in warm measure; do
    runs=$((runs + 1))
    local length=$duration
    [ "$phase" = warm ] && length=2s
    PLAYERS_FILE=$work/players WRK_THREADS_TOTAL=$wrk_threads SIGNING_KEY=$signing_key \
      GOLD_BASE=$((runs * 10000000)) \
      taskset -c "$wrk_cpus" wrk -t"$wrk_threads" -c"$connections" -d"$length" --latency \
      ${script:+-s "$script"} "$url" >"$out"
  done
  wrk_figures "$out" "replies without code 1"
}

# One set-up of 1 instance (with these server flags) and its upload load: "req/s p99 errors".
upload_run() {
  start_deploy 1 hoofcharge-server "$1"
  prepare
  load "$base/pig/score.json" "$work/score.lua"
  stop_deploy
}

# The mean of two "req/s p99 errors" results: requests/s averaged, the higher p99 (as
# "A|B" with both), errors added up.
mean_of() {
  local a_rps a_p99 a_err b_rps b_p99 b_err
  read -r a_rps a_p99 a_err <<<"$1"
  read -r b_rps b_p99 b_err <<<"$2"
  awk -v a="$a_rps" -v b="$b_rps" -v p="$a_p99|$b_p99" -v e=$((a_err + b_err)) \
    'BEGIN {printf "%.2f %s %d\n", (a + b) / 2, p, e}'
}

results=()
# record CONFIG LOAD "rps p99 errors" CEILING_RPS
record() {
  local share
  share=$(awk -v a="${3%% *}" -v b="$4" 'BEGIN {printf "%.1f%%", 100 * a / b}')
  results+=("$(printf '%-28s %-24s %12s %10s %7s %8s' "$1" "$2" $3 "$share")")
}

# The higher of two "req/s p99 errors" results (the ceiling is measured before and after
# the real loads, so that a busy moment of the machine cannot flatter their share of it).
higher() {
  if awk -v a="${1%% *}" -v b="${2%% *}" 'BEGIN {exit !(a >= b)}'; then echo "$1"; else echo "$2"; fi
}

ceiling_direct() {
  start_direct "$work/ceiling.log" "$build/bin/bench_server_ceiling" --db "$work/ceiling.db"
  load "$base$board"
  stop_direct
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "run_wrk: SQLite, one instance"
ceiling_first=$(ceiling_direct)
start_direct "$work/server.log" "$build/bin/hoofcharge-server" --db "$work/bench.db"
prepare
sqlite_board=$(load "$base$board")
sqlite_score=$(load "$base/pig/score.json" "$work/score.lua")
stop_direct
ceiling=$(higher "$ceiling_first" "$(ceiling_direct)")
c_rps=${ceiling%% *}
record "SQLite, 1 instance" "ceiling" "$ceiling" "$c_rps"
record "SQLite, 1 instance" "leaderboard (30 rows)" "$sqlite_board" "$c_rps"
record "SQLite, 1 instance" "score upload" "$sqlite_score" "$c_rps"

# The one-instance uploads again with one transaction a write, right after the group commit
# run (a server without the setting: left out).
group_commit=no single_score=''
"$build/bin/hoofcharge-server" --help 2>&1 | grep -q -- '--group-commit' && group_commit=yes
declare -A upload_rps upload_p99
for n in 1 3; do
  echo "run_wrk: HAProxy, $n PostgreSQL instance(s)"
  start_deploy "$n" bench_server_ceiling
  ceiling_first=$(load "$base$board")
  stop_deploy
  start_deploy "$n" hoofcharge-server
  prepare
  pg_board=$(load "$base$board")
  pg_score=$(load "$base/pig/score.json" "$work/score.lua")
  stop_deploy
  if [ "$n" = 1 ] && [ $group_commit = yes ]; then
    # On, off, off, on: a machine that gets busier or quieter during the four runs moves
    # both means alike.
    echo "run_wrk: HAProxy, 1 PostgreSQL instance, group commit off, off, then on again"
    off_first=$(upload_run "--group-commit off")
    off_second=$(upload_run "--group-commit off")
    on_second=$(upload_run "--group-commit on")
    single_score=$(mean_of "$off_first" "$off_second")
    pg_score=$(mean_of "$pg_score" "$on_second")
  fi
  start_deploy "$n" bench_server_ceiling
  ceiling=$(higher "$ceiling_first" "$(load "$base$board")")
  stop_deploy
  c_rps=${ceiling%% *}
  upload_rps[$n]=${pg_score%% *}
  read -r _ upload_p99[$n] _ <<<"$pg_score"
  record "HAProxy, $n PostgreSQL inst." "ceiling" "$ceiling" "$c_rps"
  record "HAProxy, $n PostgreSQL inst." "leaderboard (30 rows)" "$pg_board" "$c_rps"
  record "HAProxy, $n PostgreSQL inst." "score upload" "$pg_score" "$c_rps"
  if [ "$n" = 1 ] && [ -n "$single_score" ]; then
    record "HAProxy, 1 PostgreSQL inst." "upload, no group commit" "$single_score" "$c_rps"
  fi
done
[ $group_commit = yes ] || echo "run_wrk: this server has no --group-commit: its row is left out"

echo
echo "machine: $(nproc) cores. Each instance: $server_threads worker threads on its own CPUs"
echo "($instance_cpus); HAProxy on $lb_cpus ($(taskset -c "$lb_cpus" nproc) threads); PostgreSQL on $pg_cpus; wrk on $wrk_cpus"
echo "($wrk_threads threads, $connections keep-alive connections, $duration after a 2 s warm-up)."
echo "PostgreSQL: defaults${PG_OPTIONS:+ and $PG_OPTIONS} (fsync on). Load average before the run: $load_before."
echo "Share: of the ceiling of the same set-up (bench_server_ceiling in place of the server)."
printf '%-28s %-24s %12s %10s %7s %8s\n' "set-up" "load" "requests/s" "p99" "errors" "share"
printf '%s\n' "${results[@]}"
awk -v a="${upload_rps[3]}" -v b="${upload_rps[1]}" \
  'BEGIN {printf "score uploads, 3 instances / 1 instance: %.2fx\n", a / b}'
echo "  (target >= 2x with p99 <= 10 ms; p99 on 3 instances ${upload_p99[3]}, on 1 ${upload_p99[1]})"
if [ -n "$single_score" ]; then
  awk -v a="${upload_rps[1]}" -v b="${single_score%% *}" \
    'BEGIN {printf "score uploads, group commit on / off: %.2fx\n", a / b}'
  echo "  (target >= 3x; 1 instance; p99 with ${upload_p99[1]}, without $(cut -d' ' -f2 <<<"$single_score"))"
fi
if grep -q ' from ' "$work/refusals.log" 2>/dev/null; then
  echo "refused requests logged by the servers (status, path, reason):"
  sed -n 's/^hoofcharge-server: \([0-9]*\) [A-Z]* \([^ ]*\) from [^:]*: \(.*\)/\1 \2 \3/p' \
    "$work/refusals.log" | sort | uniq -c | sort -rn | head -8
fi
