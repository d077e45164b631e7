#!/usr/bin/env bash
# What read replicas give the public web pages: HAProxy and INSTANCES instances over a
# PostgreSQL primary alone, then the same with two streaming replicas (deploy/run-local.sh
# --replicas 2, every instance given both as --db-replica), in one run. Each set-up holds a
# board of PLAYERS seeded players (scripts/seed-players) and is loaded with wrk on
# loopback: three requests in four for /player/ID of a random player, one in four for a
# random page of /leaderboard, so that almost every request misses the pages' cache and
# reads the database. Prints requests/s, p99 and errors per set-up, where the reads went
# (transactions each cluster committed during the load), the CPU each piece used of its
# cores with how busy those cores were in all (cpu_use.sh: what bounds each figure), and as
# its last line the ratio primary + 2 replicas / primary alone (target >= 2).
#
# usage: bench/server/run_replicas.sh [BUILD_DIR]          (default: build-release)
# env:   DURATION=10s CONNECTIONS=64 WRK_THREADS=3 SERVER_THREADS=16 PLAYERS=100000
#        POOL_SIZE (default: SERVER_THREADS; an instance keeps at most that many idle
#        connections to each replica, so with fewer than its worker threads it would open
#        and close replica connections all the time)
#        INSTANCES=2 CPU sets (taskset lists; keep them apart): INSTANCE_CPUS="0-2 3-5"
#        LB_CPUS=6-7 PG_CPUS=8 (the primary) REPLICA_CPUS="9 10" WRK_CPUS=11-14
#        PG_OPTIONS="-c shared_buffers=1GB -c max_wal_size=4GB" (settings of every cluster)
#
# Why this split of the 15 cores: each cluster (the primary, each replica) gets the same
# one core, as machines of one kind would be, and everything else gets plenty: the
# instances (three cores each), HAProxy (two) and wrk (four) stay below their cores, so the
# primary alone is the bound of the base case (its row shows it near 100 %), and with the
# replicas the reads move to them. Since the primary takes no page reads while a replica
# does, two replicas on equal cores give at most twice the primary's reads: the ratio
# measures how close they come. (The earlier split gave each cluster two cores and the
# instances four in all, which then bounded the replica case as often as the replicas.)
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
pool_size=${POOL_SIZE:-$server_threads}
players=${PLAYERS:-100000}
instances=${INSTANCES:-2}
instance_cpus=${INSTANCE_CPUS:-0-2 3-5}
lb_cpus=${LB_CPUS:-6-7}
pg_cpus=${PG_CPUS:-8}
replica_cpus=${REPLICA_CPUS:-9 10}
wrk_cpus=${WRK_CPUS:-11-14}
pg_options=${PG_OPTIONS-"-c shared_buffers=1GB -c max_wal_size=4GB"}

say() { echo "run_replicas: $*" >&2; }
die() { say "$*"; exit 1; }
for tool in wrk taskset curl psql haproxy; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup installs it)"
done
for bin in hoofcharge-server hoofcharge-seed-players; do
  [ -x "$build/bin/$bin" ] || die "build $bin in $build first"
done
"$build/bin/hoofcharge-server" --help 2>&1 | grep -q -- '--db-replica' ||
  die "this hoofcharge-server has no --db-replica: nothing to compare"

work=$(mktemp -d)
deploy_state=$(mktemp -u /tmp/hoof-bench-replicas.XXXXXX)  # readable by the clusters' user
cleanup() {
  HOOF_STATE=$deploy_state "$root/deploy/run-local.sh" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# Ctrl-C or a kill: the clean-up above stops whatever runs.
trap 'say "interrupted: stopping the set-up"; exit 130' INT TERM

# Starts the set-up with R replicas and seeds its board; sets base, pg_port, replica_ports.
start_setup() {
  local r=$1
  say "HAProxy, $instances instances, a primary and $r replicas"
  HOOF_STATE=$deploy_state HOOF_BUILD=$build HOOF_INSTANCES=$instances HOOF_REPLICAS=$r \
    HOOF_LB_PER_ADDRESS=100000 HOOF_INSTANCE_CPUS=$instance_cpus HOOF_LB_CPUS=$lb_cpus \
    HOOF_PG_CPUS=$pg_cpus HOOF_REPLICA_CPUS=$replica_cpus HOOF_PG_OPTIONS="$pg_options" \
    HOOF_SERVER_ARGS="--threads $server_threads --db-pool-size $pool_size --pwhash-ops min --pwhash-mem min" \
    start_run_local "$work/deploy.log" || { cat "$work/deploy.log" >&2; exit 1; }
  base="http://127.0.0.1:$lb_port"
  primary=postgresql://hoof@127.0.0.1:$pg_port/postgres
  deploy_pieces "$deploy_state" "$instance_cpus" "$lb_cpus" "$pg_cpus" "$replica_cpus"
  say "seeding $players players"
  HOOF_BUILD=$build "$root/scripts/seed-players" "$players" --db "$primary" >"$work/seed.log" 2>&1 ||
    { cat "$work/seed.log" >&2; die "seeding failed"; }
  # A board in service has been vacuumed and analysed (autovacuum): its visibility map and
  # frozen rows reach the replicas through the WAL, so their reads need no commit-status
  # look-ups for rows the primary's own reads marked without logging it. Both set-ups
  # alike.
  psql -qX "$primary" -c "VACUUM (FREEZE, ANALYZE)" >&2 || die "VACUUM on the seeded board failed"
  if [ "$r" -gt 0 ]; then
    HOOF_STATE=$deploy_state "$root/deploy/run-local.sh" replicas-synced >&2 ||
      die "the replicas did not catch up with the seeded board"
  fi
  read -r low high < <(psql -qAtX -F ' ' "$primary" -c "SELECT min(id), max(id) FROM accounts")
  local page
  page=$(curl -s -o /dev/null -w '%{http_code}' "$base/player/$high")
  [ "$page" = 200 ] || die "/player/$high answered $page, not 200"
}

# Transactions committed so far by each cluster (primary first), one line.
commits() {
  local port
  for port in "$pg_port" $replica_ports; do
    psql -qAtX "postgresql://hoof@127.0.0.1:$port/postgres" \
      -c "SELECT sum(xact_commit) FROM pg_stat_database"
  done | paste -sd' '
}

cat >"$work/pages.lua" <<'LUA'
local count = 0
local threads = {}
function setup(thread)
  count = count + 1
  thread:set("index", count)
  table.insert(threads, thread)
end
function init(args)
  bad = 0
  turn = 0
  low = tonumber(os.getenv("LOW_ID"))
  high = tonumber(os.getenv("HIGH_ID"))
  pages = math.max(1, math.floor((high - low + 1) / 30))
  math.randomseed(index * 7919 + tonumber(os.getenv("RUN")))
end
function request()
  turn = turn + 1
  if turn % 4 == 0 then
    return wrk.format("GET", "/leaderboard?pages=" .. math.random(1, pages))
  end
  return wrk.format("GET", "/player/" .. math.random(low, high))
end
LUA
wrk_bad_replies_lua '</html>' >>"$work/pages.lua"

runs=0
# Runs wrk (after a 2 s warm-up) and prints "req/s p99 errors CPU", CPU being each piece's
# share of its cores during the measured run (cpu_use.sh).
load() {
  local out=$work/wrk.$runs length
  for phase in warm measure; do
    runs=$((runs + 1))
    length=$duration
    [ "$phase" = warm ] && length=2s
    [ "$phase" = measure ] && cpu_mark "$work/cpu.mark"
    # "times" after wrk: its user and system time (cpu_use.sh).
    (LOW_ID=$low HIGH_ID=$high RUN=$runs taskset -c "$wrk_cpus" wrk -t"$wrk_threads" \
      -c"$connections" -d"$length" --latency -s "$work/pages.lua" "$base"; times) >"$out"
  done
  echo "$(wrk_figures "$out" "bad replies")" \
    "$(cpu_use "$work/cpu.mark" "$(wrk_ticks "$out")" "$wrk_cpus")"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
declare -A figures reads
pg_settings=''
for r in 0 2; do
  start_setup "$r"
  [ -n "$pg_settings" ] || pg_settings=$(pg_settings_report "$pg_port")
  say "primary and $r replicas: loading for $duration after a 2 s warm-up"
  before=$(commits)
  figures[$r]=$(load)
  after=$(commits)
  # Each cluster's share of the transactions committed during the load (warm-up included).
  reads[$r]=$(paste -d' ' <(tr ' ' '\n' <<<"$before") <(tr ' ' '\n' <<<"$after") |
    awk '{d[NR] = $2 - $1; t += d[NR]} END {for (i = 1; i <= NR; i++)
      printf "%s%s %.0f%%", (i > 1 ? ", " : ""), (i == 1 ? "primary" : "replica " i - 1),
        (t > 0 ? 100 * d[i] / t : 0)}')
  HOOF_STATE=$deploy_state "$root/deploy/run-local.sh" stop >/dev/null
done

echo "machine: $(nproc) cores, load average before the run: $load_before; after it: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "$instances instances ($server_threads worker threads, $pool_size database connections each) on $instance_cpus; HAProxy on $lb_cpus"
echo "($(taskset -c "$lb_cpus" nproc) threads); the primary on $pg_cpus; the replicas on $replica_cpus;"
echo "wrk on $wrk_cpus ($wrk_threads threads, $connections connections, $duration after a 2 s warm-up)."
echo "$players seeded players; 3 of 4 requests /player/ID of a random player, 1 of 4 a random"
echo "/leaderboard page. Reads: each cluster's share of the transactions during the load."
echo "PostgreSQL (each cluster): $pg_settings."
echo "CPU: each piece's share of its cores during the measured load, OWN(ALL): its own, and in"
echo "brackets how busy those cores were with every program (inst: each instance, lb: HAProxy,"
echo "pg: the primary's processes, replica: each replica's, wrk: the load); then the busiest"
echo "piece. OWN near 100 bounds the row; ALL near 100 with OWN below: other programs took the"
echo "rest of those cores."
printf '%-24s %10s %9s %6s  %-40s %-62s %s\n' "set-up" "requests/s" "p99" "errors" "reads" \
  "CPU % of its cores" "busiest"
for r in 0 2; do
  read -r rps p99 errors cpu <<<"${figures[$r]}"
  printf '%-24s %10s %9s %6s  %-40s %-62s %s\n' "primary and $r replicas" "$rps" "$p99" "$errors" \
    "${reads[$r]}" "$cpu" "$(cpu_busiest "$cpu")"
done
awk -v a="${figures[2]%% *}" -v b="${figures[0]%% *}" 'BEGIN {
  printf "ratios: web page requests, primary and 2 replicas/primary alone (target >= 2) = %.3f (%s vs %s requests/s)\n",
    a / b, a, b}'
