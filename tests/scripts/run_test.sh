#!/usr/bin/env bash
# scripts/run seen from outside: with its port held by another listener it takes another
# port and leaves no process of its own behind; SIGTERM to it stops the game and the
# server; a server that cannot start means the game is never started; a port that cannot
# be listened on although nothing listens there makes it take the next; --web serves the
# browser game and says where, or says that there is none.
# Usage: run_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
src=$1
bin=$2
tmp=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$tmp"/*.log; do echo "--- $f" >&2; cat "$f" >&2; done; exit 1; }

# Another program listening: a server of its own on a port the system picks.
"$bin/hoofcharge-server" --listen 127.0.0.1:0 --db "$tmp/holder.db" \
  --data-dir "$src/assets/Data" >"$tmp/holder.log" 2>&1 &
holder=$!
port=""
for _ in $(seq 300); do
  port=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$tmp/holder.log" | grep -o '[0-9]*$' || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the holding server did not start"

# Starts scripts/run in a session of its own (its id is the pid), so that every process
# it leaves behind is found by session.
start_run() {
  local name=$1 xdg=$2
  shift 2
  setsid env XDG_DATA_HOME="$xdg" HOOF_RUN_SKIP_BUILD=1 HOOF_BUILD_DIR="$(dirname "$bin")" \
    HOOF_SERVER_PORT="$port" "$src/scripts/run" "$@" >"$tmp/$name.log" 2>&1 &
  run_pid=$!
}
# Waits up to $2 seconds for pid $1 to end; sets run_status.
await() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "scripts/run (pid $1) did not end within $2 s"
  set +e
  wait "$1"
  run_status=$?
  set -e
}
no_process_left() {
  sleep 0.5
  local left
  left=$(ps -eo pid=,sid=,args= | awk -v s="$1" '$2 == s' || true)
  [ -z "$left" ] || fail "processes of scripts/run left behind: $left"
}

# 1. The port is taken: another port, the game runs its 60 frames, nothing stays.
start_run taken "$tmp/xdg1" --headless --frames 60 --dump "$tmp/taken.json"
await "$run_pid" 180
[ "$run_status" -eq 0 ] || fail "scripts/run ended with status $run_status"
grep -q "port $port is taken by .*; the server uses port" "$tmp/taken.log" ||
  fail "no word about the taken port"
[ -s "$tmp/taken.json" ] || fail "the game did not run"
grep -q "Failed to bind" "$tmp/taken.log" && fail "the server tried the taken port"
no_process_left "$run_pid"

# 2. SIGTERM while both run: both stop.
start_run term "$tmp/xdg2" --headless --frames 100000000
for _ in $(seq 1800); do
  ps -eo sid=,args= | awk -v s="$run_pid" '$1 == s' | grep -q 'bin/hoofcharge --assets' && break
  sleep 0.1
done
ps -eo sid=,args= | awk -v s="$run_pid" '$1 == s' | grep -q 'bin/hoofcharge --assets' ||
  fail "the game did not start"
kill -TERM "$run_pid"
await "$run_pid" 60
[ "$run_status" -eq 143 ] || fail "scripts/run ended with status $run_status after SIGTERM"
no_process_left "$run_pid"

# 3. The server cannot start (its database path is a folder): the game never starts.
mkdir -p "$tmp/xdg3/hoofcharge/server.db"
start_run broken "$tmp/xdg3" --headless --frames 60 --dump "$tmp/broken.json"
await "$run_pid" 120
[ "$run_status" -ne 0 ] || fail "scripts/run succeeded without a server"
grep -q "the game was not started" "$tmp/broken.log" || fail "no word that the game did not start"
[ -e "$tmp/broken.json" ] && fail "the game ran without a server"
no_process_left "$run_pid"
# 4. The port looks free but cannot be listened on (bound by another program that does not
#    listen, as when another takes it between the look and the server's start): the next.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
time.sleep(600)
' >"$tmp/bound.port" &
bound=$!
for _ in $(seq 100); do [ -s "$tmp/bound.port" ] && break; sleep 0.1; done
port=$(cat "$tmp/bound.port")
start_run raced "$tmp/xdg4" --headless --frames 60 --dump "$tmp/raced.json"
await "$run_pid" 180
kill "$bound" 2>/dev/null
[ "$run_status" -eq 0 ] || fail "scripts/run ended with status $run_status"
grep -q "port $port was taken meanwhile; the server uses port" "$tmp/raced.log" ||
  fail "no word about the port taken meanwhile"
[ -s "$tmp/raced.json" ] || fail "the game did not run"
no_process_left "$run_pid"
# 5. --web without a browser game: said, and nothing started.
HOOF_WEB_ROOT="$tmp/none" start_run noweb "$tmp/xdg5" --web
await "$run_pid" 60
[ "$run_status" -eq 1 ] || fail "scripts/run --web without a web build ended with $run_status"
grep -q "no browser game in $tmp/none/" "$tmp/noweb.log" || fail "no word about the missing web build"
no_process_left "$run_pid"

# 6. --web: the server serves the browser game at /play/ and the address to open is said;
#    SIGTERM stops it. Only with a server that serves one.
server_help=$("$bin/hoofcharge-server" --help 2>&1 || true)
if [[ $server_help == *--web-root* ]]; then
  mkdir -p "$tmp/web"
  echo '<!doctype html><title>hoof web probe</title>' >"$tmp/web/index.html"
  HOOF_WEB_ROOT="$tmp/web" start_run web "$tmp/xdg6" --web
  served=""
  for _ in $(seq 600); do
    served=$(grep -o 'open http://127.0.0.1:[0-9]*/play/' "$tmp/web.log" | grep -o ':[0-9]*/' | tr -d ':/' || true)
    [ -n "$served" ] && break
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$served" ] || fail "scripts/run --web did not say where to open the game"
  page=$(exec 3<>"/dev/tcp/127.0.0.1/$served"
    printf 'GET /play/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    cat <&3)
  [[ $page == *"hoof web probe"* ]] || fail "/play/ did not serve the browser game: $page"
  kill -TERM "$run_pid"
  await "$run_pid" 60
  [ "$run_status" -eq 143 ] || fail "scripts/run --web ended with status $run_status after SIGTERM"
  no_process_left "$run_pid"
else
  echo "scripts/run --web: the serving case skipped (this server has no --web-root)"
fi
echo "scripts/run: all cases passed"
