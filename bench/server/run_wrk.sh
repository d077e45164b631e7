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
# Beside each row: what PostgreSQL did per request (WAL flushes, commits, deadlocks) and
# the CPU each piece used of its cores, with how busy those cores were in all (cpu_use.sh),
# so that what bounds a figure is read off the report.
#
# usage: bench/server/run_wrk.sh [BUILD_DIR]          (default: build-release)
# env:   DURATION=10s CONNECTIONS=64 WRK_THREADS=3 SERVER_THREADS=16 POOL_SIZE=8 PLAYERS=240
#        PARTS="sqlite pg1 gc pg3" (which parts run: SQLite; 1 PostgreSQL instance; its
#        group commit off runs; 3 instances) KEEP_WORK=1 (keep the wrk outputs and logs)
#        CPU sets (taskset lists; keep them apart): INSTANCE_CPUS="0 1 2" (one per
#        instance; the SQLite instance takes the first) LB_CPUS=3-4 PG_CPUS=5-11
#        WRK_CPUS=12-14 (HAProxy runs one thread per CPU of its set).
#        PG_OPTIONS="-c shared_buffers=1GB -c max_wal_size=4GB" (PostgreSQL settings for
#        its cluster, beyond deploy/run-local.sh's; the report lists the ones that matter).
#
# Why this split of the 15 cores: per upload PostgreSQL spends about three times the CPU
# of an instance (its schema function, the replay list, the commit), HAProxy and wrk less
# than an instance. One core per instance makes the one-instance run bound by the instance
# (its row shows it near 100 % of its core) with PostgreSQL, HAProxy and wrk well below
# theirs, so that three instances over one measure how the instances scale: seven cores
# for PostgreSQL hold about three instances' uploads; HAProxy's ceiling rows on two cores
# (about 40k requests/s) stay far above the uploads. The earlier split (two cores an
# instance, three for PostgreSQL) left one instance below its cores and three bound by
# PostgreSQL. PostgreSQL keeps fsync and synchronous_commit on, as a deployment does, with
# the memory and WAL room a deployment gives it (shared_buffers, max_wal_size: no
# checkpoint during a run); max_connections (deploy/run-local.sh: 200) holds three
# instances' pools and writers. A worker thread waits for the database while PostgreSQL
# works on its statement, so an instance runs more threads (SERVER_THREADS=16) than it has
# CPUs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=wrk_figures.sh
source "$here/wrk_figures.sh"
# shellcheck source=ports.sh
source "$here/ports.sh"
# shellcheck source=cpu_use.sh
source "$here/cpu_use.sh"
build=${1:-$root/build-release}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
wrk_threads=${WRK_THREADS:-3}
server_threads=${SERVER_THREADS:-16}
players=${PLAYERS:-240}
parts=${PARTS:-sqlite pg1 gc pg3}
instance_cpus=${INSTANCE_CPUS:-0 1 2}
lb_cpus=${LB_CPUS:-3-4}
pg_cpus=${PG_CPUS:-5-11}
pg_options=${PG_OPTIONS-"-c shared_buffers=1GB -c max_wal_size=4GB"}
wrk_cpus=${WRK_CPUS:-12-14}
signing_key=Hc8pG2bQ
board="/pig/userscoretop.json?pages=1&pagesize=30"
first_cpus=${instance_cpus%% *}

say() { echo "run_wrk: $*" >&2; }
die() { say "$*"; exit 1; }
for tool in wrk taskset curl md5sum haproxy psql; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done
for bin in hoofcharge-server bench_server_ceiling; do
  [ -x "$build/bin/$bin" ] || die "build $bin in $build first"
done

work=$(mktemp -d)
pids=()
deploy_state=$(mktemp -u /tmp/hoof-bench-deploy.XXXXXX)  # readable by the cluster's user
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  HOOF_STATE=$deploy_state "$root/deploy/run-local.sh" stop >/dev/null 2>&1 || true
  if [ -n "${KEEP_WORK:-}" ]; then say "its files (wrk outputs, logs) are in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# Ctrl-C or a kill: the clean-up above stops whatever runs (and says so).
trap 'say "interrupted: stopping the set-up"; exit 130' INT TERM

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
  cpu_pieces="inst $! $first_cpus"
  for _ in $(seq 100); do
    if grep -q 'listening on' "$log" 2>/dev/null; then
      base="http://$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$log" | head -1)"
      return
    fi
    sleep 0.05
  done
  cat "$log.err" >&2
  die "$* did not start"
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
  phase_name="$n x $bin${extra:+ $extra}"
  HOOF_STATE=$deploy_state HOOF_BUILD=$build HOOF_INSTANCES=$n HOOF_SERVER_BIN=$bin \
    HOOF_LB_PER_ADDRESS=100000 HOOF_INSTANCE_CPUS=$instance_cpus \
    HOOF_LB_CPUS=$lb_cpus HOOF_PG_CPUS=$pg_cpus HOOF_PG_OPTIONS="$pg_options" \
    HOOF_SERVER_ARGS="${server_flags[*]} --db-pool-size ${POOL_SIZE:-8} $extra" \
    start_run_local "$work/deploy.log" || { cat "$work/deploy.log" >&2; exit 1; }
  base="http://127.0.0.1:$lb_port"
  deploy_pieces "$deploy_state" "$instance_cpus" "$lb_cpus" "$pg_cpus"
}

stop_deploy() {
  cat "$deploy_state"/instance*.err >>"$work/refusals.log" 2>/dev/null || true
  # The health checks' verdicts (an instance taken out under load shows here).
  grep -hE ' is (DOWN|UP)' "$deploy_state/haproxy.log" 2>/dev/null |
    sed "s/^/$phase_name: /" >>"$work/proxy-events.log" || true
  HOOF_STATE=$deploy_state "$root/deploy/run-local.sh" stop >/dev/null
}

# Registers and logs in $players players at $base, gives each a score (for the board),
# and writes "id cookie score" lines to $work/players.
prepare_lane() {
  local lane=$1 i phone reply id cookie key score
  for ((i = lane + 1; i <= players; i += 4)); do
    # A first upload may add at most 1000 points (what play earns in a moment): scores
    # 1..1000, tied beyond 1000 players.
    score=$(((i - 1) % 1000 + 1))
    phone=$(printf '139%08d' "$i")
    curl -sf -o /dev/null -d "acc=$phone&psw=secret1&name=p$i" "$base/pig/register.json"
    reply=$(curl -sf -D "$work/headers.$lane" -d "acc=$phone&psw=secret1" "$base/pig/login.json")
    id=$(sed -n 's/.*"id":"\([0-9]*\)".*/\1/p' <<<"$reply")
    cookie=$(sed -n 's/^[Ss]et-[Cc]ookie: \(hc_session=[^;]*\);.*/\1/p' "$work/headers.$lane" | tr -d '\r')
    key=$(printf '%s' "$id-500-$score-1-$signing_key" | md5sum | cut -d' ' -f1)
    curl -sf -o /dev/null -b "$cookie" \
      "$base/pig/score.json?userid=$id&gold=500&score=$score&curpoints=1&appkey=$key"
    [ -n "$id" ] && echo "$i $id $cookie $score" >>"$work/players.$lane"
  done
}

prepare() {
  local lane lanes=()
  # Four lanes of players side by side (no more registrations at once than the server
  # hashes or queues: a fifth would be answered "busy"). Waited for by pid: a plain wait
  # would wait for the server started in the background too.
  for lane in 0 1 2 3; do
    prepare_lane "$lane" &
    lanes+=($!)
  done
  wait "${lanes[@]}"
  sort -n "$work"/players.* | cut -d' ' -f2- >"$work/players"
  rm -f "$work"/players.*
  [ "$(wc -l <"$work/players")" -eq "$players" ] || die "only $(wc -l <"$work/players") of $players players logged in"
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

# PostgreSQL's counters so far, "WAL_FLUSHES COMMITS DEADLOCKS" (nothing when no cluster
# runs): WAL flushes (each commit waits for one; group commit shares one among a batch),
# transactions committed, deadlocks (two batches of writes on different instances waiting
# for each other's rows: one waits deadlock_timeout, 1 s, then runs its writes alone).
pg_counters() {
  [ -f "$deploy_state/pg/server.log" ] || return 0
  psql -qAtX -F ' ' -h 127.0.0.1 -p "$pg_port" -U hoof -d postgres -c "SELECT
    (SELECT wal_sync FROM pg_stat_wal), sum(xact_commit), sum(deadlocks) FROM pg_stat_database"
}

# pg_per_request BEFORE AFTER REQUESTS: "FLUSHES/REQUEST,COMMITS/REQUEST,DEADLOCKS", or "-".
pg_per_request() {
  if [ -z "$1" ] || [ -z "$2" ]; then echo -; return; fi
  awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN {
    split(a, x, " "); split(b, y, " "); n = n > 0 ? n : 1
    printf "%.2f,%.2f,%d\n", (y[1] - x[1]) / n, (y[2] - x[2]) / n, y[3] - x[3] }'
}

echo 0 >"$work/runs"
# Runs wrk (after a 2 s warm-up) and prints "req/s p99 errors PG CPU": PG is what
# PostgreSQL did during the measured run, "FLUSHES/REQUEST,COMMITS/REQUEST,DEADLOCKS" ("-"
# without PostgreSQL), CPU each piece's share of its cores (cpu_use.sh).
load() {
  local url=$1 script=${2:-}
  local out="$work/wrk.$RANDOM"
  for phase in warm measure; do
    # The wrk runs so far, kept in a file (load runs in a subshell): each run's bone counts
    # start above the last run's, so that no upload repeats an earlier one.
    runs=$(($(cat "$work/runs") + 1))
    echo "$runs" >"$work/runs"
    local length=$duration
    [ "$phase" = warm ] && length=2s
    [ "$phase" = measure ] && { cpu_mark "$work/cpu.mark"; pg_before=$(pg_counters); }
    # "times" after wrk: its user and system time (cpu_use.sh).
    (PLAYERS_FILE=$work/players WRK_THREADS_TOTAL=$wrk_threads SIGNING_KEY=$signing_key \
      GOLD_BASE=$((runs * 10000000)) \
      taskset -c "$wrk_cpus" wrk -t"$wrk_threads" -c"$connections" -d"$length" --latency \
      ${script:+-s "$script"} "$url"; times) >"$out"
  done
  local figures pg_after
  pg_after=$(pg_counters)
  figures=$(wrk_figures "$out" "replies without code 1")
  echo "$figures $(pg_per_request "$pg_before" "$pg_after" "$(awk '/requests in/ {print $1}' "$out")")" \
    "$(cpu_use "$work/cpu.mark" "$(wrk_ticks "$out")" "$wrk_cpus")"
}

# One set-up of 1 instance (with these server flags) and its upload load: "req/s p99 errors".
upload_run() {
  start_deploy 1 hoofcharge-server "$1"
  prepare
  load "$base/pig/score.json" "$work/score.lua"
  stop_deploy
}

# The mean of two "req/s p99 errors PG CPU" results: requests/s averaged, both p99s (as
# "A|B"), errors added up, PostgreSQL's figures and each piece's CPU share averaged.
mean_of() {
  local a_rps a_p99 a_err a_pg a_cpu b_rps b_p99 b_err b_pg b_cpu
  read -r a_rps a_p99 a_err a_pg a_cpu <<<"$1"
  read -r b_rps b_p99 b_err b_pg b_cpu <<<"$2"
  awk -v a="$a_rps" -v b="$b_rps" -v p="$a_p99|$b_p99" -v e=$((a_err + b_err)) \
    -v pa="$a_pg" -v pb="$b_pg" -v cpu="$(cpu_mean "$a_cpu" "$b_cpu")" 'BEGIN {
      split(pa, x, ","); split(pb, y, ",")
      printf "%.2f %s %d %.2f,%.2f,%d %s\n", (a + b) / 2, p, e, (x[1] + y[1]) / 2,
        (x[2] + y[2]) / 2, x[3] + y[3], cpu }'
}

results=()
# record CONFIG LOAD "rps p99 errors PG CPU" CEILING_RPS
record() {
  local share rps p99 errors pg cpu
  read -r rps p99 errors pg cpu <<<"$3"
  share=$(awk -v a="$rps" -v b="$4" 'BEGIN {printf "%.1f%%", 100 * a / b}')
  results+=("$(printf '%-28s %-24s %10s %15s %6s %7s %14s  %-52s %s' "$1" "$2" "$rps" "$p99" \
    "$errors" "$share" "$pg" "$cpu" "$(cpu_busiest "$cpu")")")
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

want() { [[ " $parts " == *" $1 "* ]]; }
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
if want sqlite; then
  say "SQLite, one instance: ceiling, leaderboard, uploads, ceiling"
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
fi

# The one-instance uploads again with one transaction a write, right after the group commit
# run (a server without the setting: left out).
group_commit=no single_score=''
"$build/bin/hoofcharge-server" --help 2>&1 | grep -q -- '--group-commit' && group_commit=yes
declare -A upload_rps upload_p99
pg_settings=''
for n in 1 3; do
  want "pg$n" || continue
  say "HAProxy, $n PostgreSQL instance(s): ceiling, leaderboard, uploads"
  start_deploy "$n" bench_server_ceiling
  ceiling_first=$(load "$base$board")
  stop_deploy
  start_deploy "$n" hoofcharge-server
  [ -n "$pg_settings" ] || pg_settings=$(pg_settings_report "$pg_port")
  prepare
  pg_board=$(load "$base$board")
  pg_score=$(load "$base/pig/score.json" "$work/score.lua")
  stop_deploy
  if [ "$n" = 1 ] && [ $group_commit = yes ] && want gc; then
    # On, off, off, on: a machine that gets busier or quieter during the four runs moves
    # both means alike.
    say "HAProxy, 1 PostgreSQL instance: uploads with group commit off, off, then on again"
    off_first=$(upload_run "--group-commit off")
    off_second=$(upload_run "--group-commit off")
    on_second=$(upload_run "--group-commit on")
    single_score=$(mean_of "$off_first" "$off_second")
    pg_score=$(mean_of "$pg_score" "$on_second")
  fi
  say "HAProxy, $n PostgreSQL instance(s): ceiling again"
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
[ $group_commit = yes ] || say "this server has no --group-commit: its row is left out"

echo
echo "machine: $(nproc) cores. Each instance: $server_threads worker threads on its own CPUs"
echo "($instance_cpus); HAProxy on $lb_cpus ($(taskset -c "$lb_cpus" nproc) threads); PostgreSQL on $pg_cpus; wrk on $wrk_cpus"
echo "($wrk_threads threads, $connections keep-alive connections, $duration after a 2 s warm-up)."
echo "PostgreSQL: $pg_settings."
echo "Load average before the run: $load_before; after it: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Share: of the ceiling of the same set-up (bench_server_ceiling in place of the server)."
echo "CPU: each piece's share of its cores during the measured load, OWN(ALL): its own, and in"
echo "brackets how busy those cores were with every program (inst: each instance, lb: HAProxy,"
echo "pg: PostgreSQL's processes, wrk: the load); then the busiest piece. OWN near 100 bounds the"
echo "row; ALL near 100 with OWN below: other programs of the machine took the rest of those"
echo "cores; none near 100: waits (commit flushes, row locks, threads) bound it."
echo "PG: PostgreSQL's WAL flushes and commits per request, and its deadlocks (each costs a"
echo "batch 1 s), during the measured load."
printf '%-28s %-24s %10s %15s %6s %7s %14s  %-52s %s\n' "set-up" "load" "requests/s" "p99" \
  "errors" "share" "PG flu,com,dl" "CPU % of its cores" "busiest"
printf '%s\n' "${results[@]}"
if want pg1 && want pg3; then
  awk -v a="${upload_rps[3]}" -v b="${upload_rps[1]}" \
    'BEGIN {printf "score uploads, 3 instances / 1 instance: %.2fx\n", a / b}'
  echo "  (target >= 2x with p99 <= 10 ms; p99 on 3 instances ${upload_p99[3]}, on 1 ${upload_p99[1]})"
fi
if [ -n "$single_score" ]; then
  awk -v a="${upload_rps[1]}" -v b="${single_score%% *}" \
    'BEGIN {printf "score uploads, group commit on / off: %.2fx\n", a / b}'
  echo "  (target >= 3x; 1 instance; p99 with ${upload_p99[1]}, without $(cut -d' ' -f2 <<<"$single_score"))"
fi
if [ -s "$work/proxy-events.log" ]; then
  echo "HAProxy's health checks took instances out during the run (their rows are not the set-up's):"
  head -12 "$work/proxy-events.log"
fi
if grep -q ' from ' "$work/refusals.log" 2>/dev/null; then
  echo "refused requests logged by the servers (status, path, reason):"
  sed -n 's/^hoofcharge-server: \([0-9]*\) [A-Z]* \([^ ]*\) from [^:]*: \(.*\)/\1 \2 \3/p' \
    "$work/refusals.log" | sort | uniq -c | sort -rn | head -8
fi
