#!/usr/bin/env bash
# Loads hoofcharge-server with wrk on loopback, for the leaderboard and for score uploads,
# beside the same load against bench_server_ceiling (a constant answer on the same
# libmicrohttpd setup), all in one run. Prints requests/s, p99 latency and errors.
#
# usage: bench/server/run_wrk.sh [BUILD_DIR]          (default: build-release)
# env:   DURATION=10s CONNECTIONS=64 SERVER_THREADS=8 WRK_THREADS=4
#        SERVER_CPUS=0-7 WRK_CPUS=8-11 (taskset lists; the two sets do not overlap)
#        SYNCHRONOUS=normal|full
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-release}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
server_threads=${SERVER_THREADS:-8}
wrk_threads=${WRK_THREADS:-4}
server_cpus=${SERVER_CPUS:-0-7}
wrk_cpus=${WRK_CPUS:-8-11}
synchronous=${SYNCHRONOUS:-normal}
signing_key=Hc8pG2bQ

for tool in wrk taskset curl md5sum; do
  command -v "$tool" >/dev/null || { echo "run_wrk: $tool is missing" >&2; exit 1; }
done
[ -x "$build/bin/hoofcharge-server" ] && [ -x "$build/bin/bench_server_ceiling" ] ||
  { echo "run_wrk: build hoofcharge-server and bench_server_ceiling in $build first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a program that prints "...listening on 127.0.0.1:PORT"; sets $port. (Not run in a
# command substitution: the pid must reach this shell's list for the clean-up.)
start() {
  local log=$1
  shift
  taskset -c "$server_cpus" "$@" >"$log" 2>"$log.err" &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q 'listening on' "$log" 2>/dev/null; then
      port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$log" | head -1)
      return
    fi
    sleep 0.05
  done
  echo "run_wrk: $* did not start" >&2
  cat "$log.err" >&2
  exit 1
}

# Runs wrk and prints "req/s p99 errors".
load() {
  local url=$1 script=${2:-}
  local out="$work/wrk.$RANDOM"
  taskset -c "$wrk_cpus" wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency \
    ${script:+-s "$script"} "$url" >"$out"
  local rps p99 errors
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$out")
  p99=$(awk '$1 == "99%" {print $2}' "$out")
  errors=$(awk '/Non-2xx or 3xx responses:/ {n += $NF} /Socket errors:/ {
      gsub(",", ""); n += $4 + $6 + $8 + $10} END {print n + 0}' "$out")
  local bad
  bad=$(awk '/^replies without code 1:/ {print $NF}' "$out")
  echo "$rps $p99 $((errors + ${bad:-0}))"
}

start "$work/ceiling.log" "$build/bin/bench_server_ceiling" --threads "$server_threads"
ceiling_port=$port
start "$work/server.log" "$build/bin/hoofcharge-server" \
  --listen 127.0.0.1:0 --db "$work/bench.db" --data-dir "$root/tests/data/server" \
  --threads "$server_threads" --synchronous "$synchronous" --pwhash-ops min --pwhash-mem min \
  --signing-key "$signing_key"
server_port=$port
base="http://127.0.0.1:$server_port"

# 200 players with scores for the leaderboard; one logged-in player per wrk thread for the
# uploads (each thread uploads its own player's values, so every upload is accepted).
for i in $(seq 1 200); do
  phone=$(printf '139%08d' "$i")
  curl -sf -o /dev/null -d "acc=$phone&psw=secret1&name=p$i" "$base/pig/register.json"
done
lua="$work/score.lua"
{
  echo 'local players = {'
  for i in $(seq 1 200); do
    phone=$(printf '139%08d' "$i")
    reply=$(curl -sf -D "$work/headers" -d "acc=$phone&psw=secret1" "$base/pig/login.json")
    id=$(sed -n 's/.*"id":"\([0-9]*\)".*/\1/p' <<<"$reply")
    cookie=$(sed -n 's/^Set-Cookie: \([^;]*\);.*/\1/p' "$work/headers" | tr -d '\r')
    score=$((i * 10))
    key=$(printf '%s' "$id-500-$score-1-$signing_key" | md5sum | cut -d' ' -f1)
    path="/pig/score.json?userid=$id&gold=500&score=$score&curpoints=1&appkey=$key"
    curl -sf -o /dev/null -b "$cookie" "$base$path"
    echo "  {path = \"$path\", cookie = \"$cookie\"},"
  done
  echo '}'
  cat <<'LUA'
local count = 0
local threads = {}
function setup(thread)
  count = count + 1
  thread:set("index", count)
  table.insert(threads, thread)
end
function init(args)
  local p = players[index]
  req = wrk.format("GET", p.path, {["Cookie"] = p.cookie})
  bad = 0
end
function request() return req end
function response(status, headers, body)
  if not string.find(body, '"code":"1"', 1, true) then bad = bad + 1 end
end
function done(summary, latency, requests)
  local total = 0
  for _, t in ipairs(threads) do total = total + t:get("bad") end
  print("replies without code 1: " .. total)
end
LUA
} >"$lua"

board="/pig/userscoretop.json?pages=1&pagesize=30"
rows=$(curl -sf "$base$board" | grep -o '"username"' | wc -l)
[ "$rows" -eq 30 ] || { echo "run_wrk: leaderboard answered $rows rows, not 30" >&2; exit 1; }

# Each target gets a short warm-up first. The ceiling is measured before and after the
# server's loads and the higher run is kept, so that a busy moment of the machine cannot
# flatter the server's share of it.
warm() { taskset -c "$wrk_cpus" wrk -t"$wrk_threads" -c"$connections" -d2s ${2:+-s "$2"} "$1" >/dev/null; }
warm "http://127.0.0.1:$ceiling_port$board"
read -r c_rps c_p99 c_err < <(load "http://127.0.0.1:$ceiling_port$board")
warm "$base$board"
read -r b_rps b_p99 b_err < <(load "$base$board")
warm "$base/pig/score.json" "$lua"
read -r s_rps s_p99 s_err < <(load "$base/pig/score.json" "$lua")
read -r c2_rps c2_p99 c2_err < <(load "http://127.0.0.1:$ceiling_port$board")
echo "ceiling runs: $c_rps req/s (p99 $c_p99), then $c2_rps req/s (p99 $c2_p99)"
if awk -v a="$c2_rps" -v b="$c_rps" 'BEGIN {exit !(a > b)}'; then
  c_rps=$c2_rps c_p99=$c2_p99 c_err=$c2_err
fi

echo "machine: $(nproc) cores; server pinned to CPUs $server_cpus ($server_threads worker threads);"
echo "wrk pinned to CPUs $wrk_cpus ($wrk_threads threads), $connections connections, $duration each;"
echo "SQLite WAL, synchronous=$synchronous"
printf '%-34s %12s %10s %8s %8s\n' "load" "requests/s" "p99" "errors" "ceiling"
printf '%-34s %12s %10s %8s %8s\n' "constant answer (ceiling)" "$c_rps" "$c_p99" "$c_err" "100%"
printf '%-34s %12s %10s %8s %7.1f%%\n' "leaderboard (30 rows)" "$b_rps" "$b_p99" "$b_err" \
  "$(awk -v a="$b_rps" -v b="$c_rps" 'BEGIN {print 100 * a / b}')"
printf '%-34s %12s %10s %8s %7.1f%%\n' "score upload (signed, session)" "$s_rps" "$s_p99" \
  "$s_err" "$(awk -v a="$s_rps" -v b="$c_rps" 'BEGIN {print 100 * a / b}')"
