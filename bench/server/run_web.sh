#!/usr/bin/env bash
# Loads the server's public leaderboard page (and its JSON twin) with wrk on loopback,
# beside the same load against bench_server_ceiling (a constant answer on the same
# libmicrohttpd setup), in one run. Prints requests/s, p99 latency, errors and each
# figure as a share of the ceiling (the page's target: at least 50 %).
#
# usage: bench/server/run_web.sh [BUILD_DIR]          (default: build-release)
# env:   DURATION=10s CONNECTIONS=64 SERVER_THREADS=8 WRK_THREADS=4
#        SERVER_CPUS=0-7 WRK_CPUS=8-11 (taskset lists; the two sets do not overlap)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=wrk_figures.sh
source "$here/wrk_figures.sh"
build=${1:-$root/build-release}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
server_threads=${SERVER_THREADS:-8}
wrk_threads=${WRK_THREADS:-4}
server_cpus=${SERVER_CPUS:-0-7}
wrk_cpus=${WRK_CPUS:-8-11}
signing_key=Hc8pG2bQ

for tool in wrk taskset curl md5sum; do
  command -v "$tool" >/dev/null || { echo "run_web: $tool is missing" >&2; exit 1; }
done
if [ ! -x "$build/bin/hoofcharge-server" ] || [ ! -x "$build/bin/bench_server_ceiling" ]; then
  echo "run_web: build hoofcharge-server and bench_server_ceiling in $build first" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a program that prints "...listening on 127.0.0.1:PORT"; sets $port.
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
  echo "run_web: $* did not start" >&2
  cat "$log.err" >&2
  exit 1
}

# Counts the replies that are not 200 or lack the text a good page ends with.
check_lua() {
  cat >"$work/check-$1.lua" <<LUA
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) bad = 0 end
$(wrk_bad_replies_lua "$2")
LUA
  echo "$work/check-$1.lua"
}

# Runs wrk and prints "req/s p99 errors".
load() {
  local url=$1 script=$2
  local out="$work/wrk.$RANDOM"
  taskset -c "$wrk_cpus" wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency \
    -s "$script" "$url" >"$out"
  wrk_figures "$out" "bad replies"
}
warm() { taskset -c "$wrk_cpus" wrk -t"$wrk_threads" -c"$connections" -d2s "$1" >/dev/null; }

# One address (wrk) opens every connection: no per-address limit here (with the default
# 32, half of the 64 connections were turned away and counted as errors).
start "$work/ceiling.log" "$build/bin/bench_server_ceiling" --listen 127.0.0.1:0 \
  --db "$work/ceiling.db" --data-dir "$root/tests/data/server" --threads "$server_threads" \
  --per-address-connections 0
ceiling="http://127.0.0.1:$port/leaderboard"
start "$work/server.log" "$build/bin/hoofcharge-server" \
  --listen 127.0.0.1:0 --db "$work/bench.db" --data-dir "$root/tests/data/server" \
  --threads "$server_threads" --pwhash-ops min --pwhash-mem min --signing-key "$signing_key" \
  --registrations-per-address-hour 1000000 \
  --per-address-connections 0
base="http://127.0.0.1:$port"

# 200 players with distinct scores, uploaded as the game does (login, signed upload).
for i in $(seq 1 200); do
  phone=$(printf '139%08d' "$i")
  curl -sf -o /dev/null -d "acc=$phone&psw=secret1&name=玩家$i" "$base/pig/register.json"
  reply=$(curl -sf -D "$work/headers" -d "acc=$phone&psw=secret1" "$base/pig/login.json")
  id=$(sed -n 's/.*"id":"\([0-9]*\)".*/\1/p' <<<"$reply")
  cookie=$(sed -n 's/^Set-Cookie: \(hc_session=[^;]*\);.*/\1/p' "$work/headers" | tr -d '\r')
  score=$((i * 10))
  key=$(printf '%s' "$id-500-$score-1-$signing_key" | md5sum | cut -d' ' -f1)
  curl -sf -o /dev/null -b "$cookie" \
    "$base/pig/score.json?userid=$id&gold=500&score=$score&curpoints=1&appkey=$key"
done
rows=$(curl -sf "$base/leaderboard" | grep -o '<td class="name">' | wc -l)
[ "$rows" -eq 30 ] || { echo "run_web: the page shows $rows rows, not 30" >&2; exit 1; }
bytes=$(curl -sf "$base/leaderboard" | wc -c)

ceiling_lua=$(check_lua ceiling '"code":"1"')
page_lua=$(check_lua page '</html>')
json_lua=$(check_lua json '"rank":"30"')

# The ceiling is measured before and after the server's loads and the higher run is kept,
# so that a busy moment of the machine cannot flatter the server's share of it.
warm "$ceiling"
read -r c_rps c_p99 c_err < <(load "$ceiling" "$ceiling_lua")
warm "$base/leaderboard"
read -r p_rps p_p99 p_err < <(load "$base/leaderboard" "$page_lua")
warm "$base/leaderboard.json"
read -r j_rps j_p99 j_err < <(load "$base/leaderboard.json" "$json_lua")
read -r c2_rps c2_p99 c2_err < <(load "$ceiling" "$ceiling_lua")
echo "ceiling runs: $c_rps req/s (p99 $c_p99), then $c2_rps req/s (p99 $c2_p99)"
if awk -v a="$c2_rps" -v b="$c_rps" 'BEGIN {exit !(a > b)}'; then
  c_rps=$c2_rps c_p99=$c2_p99 c_err=$c2_err
fi

share() { awk -v a="$1" -v b="$c_rps" 'BEGIN {printf "%.1f%%", 100 * a / b}'; }
echo "machine: $(nproc) cores; server pinned to CPUs $server_cpus ($server_threads worker threads);"
echo "wrk pinned to CPUs $wrk_cpus ($wrk_threads threads), $connections connections, $duration each;"
echo "200 players; the page holds 30 rows ($bytes bytes)"
printf '%-34s %12s %10s %8s %8s\n' "load" "requests/s" "p99" "errors" "ceiling"
printf '%-34s %12s %10s %8s %8s\n' "constant answer (ceiling)" "$c_rps" "$c_p99" "$c_err" "100%"
printf '%-34s %12s %10s %8s %8s\n' "leaderboard page (HTML)" "$p_rps" "$p_p99" "$p_err" \
  "$(share "$p_rps")"
printf '%-34s %12s %10s %8s %8s\n' "leaderboard.json" "$j_rps" "$j_p99" "$j_err" \
  "$(share "$j_rps")"
