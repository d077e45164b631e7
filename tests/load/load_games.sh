#!/usr/bin/env bash
# The game as the load: many headless games (hoofcharge --headless with scripts that go
# through the game's own screens) play at once against three server instances behind
# HAProxy over PostgreSQL (deploy/run-local.sh), while one instance is killed with SIGKILL
# and started again on its address and, with --replicas, one streaming replica (which the
# instances read from) is stopped at once and started again later. Each game registers
# and logs in (a registration the server turned away, e.g. busy with others, shows the
# game's failure text and is tried again, three times at most, as a player would), then
# plays ROUNDS rounds, one start of the game each: it logs in by itself, upgrades a prop,
# wins level 1 (the score goes up with every win), has the score uploaded and reads the
# leaderboard.
#
# Checks, each one printed; the exit status is 1 when one fails:
#   - no game hangs: every start of the game ends within its bound, and every request
#     ends within the game's HTTP time-out: a round whose upload was not accepted shows the
#     game's own failure text;
#   - every score the game was told was accepted (its record after the upload) is in the
#     database: the next login brings back at least that score, and so does the database
#     at the end;
#   - the rest go on: every game has its uploads accepted after the instance came back;
#   - no upload reached the instances twice (the game sends each once, so an instance that
#     refused one as a replay, "该成绩已提交", was sent it again by the proxy);
#   - with --replicas: every replica streams again at the end and, once it has replayed
#     the primary's WAL, holds the same players and scores as the primary.
# Then requests/s, p99 and errors of all requests as HAProxy logged them.
#
# usage: tests/load/load_games.sh [--games N] [--rounds R] [--parallel P] [--build DIR]
#            [--no-kill] [--replicas N] [--replica-stop CMD --replica-start CMD]
#            [--game-cpus LIST] [--server-args ARGS] [--keep DIR]
#   --games 6 --rounds 3: the CTest run (label load-slow); by hand e.g. --games 48 --rounds 4
#   --parallel P: games running at once (default: all of them)
#   --replicas N: the set-up has N streaming replicas (run-local.sh --replicas N); replica 1
#     is stopped right after the instance is killed, stays stopped while the instance starts
#     again, and is started again once two thirds of the starts of the game have ended
#   --replica-stop/--replica-start: other commands for those two moments; they find the
#     set-up's files under $HOOF_STATE (default with --replicas:
#     'deploy/run-local.sh replica-stop 1' and 'deploy/run-local.sh replica-start 1')
#     (run-local.sh's own settings, HOOF_*, pass through from the environment)
# env: HOOF_INSTANCE_CPUS, HOOF_LB_CPUS, HOOF_PG_CPUS pin the pieces (see run-local.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=bench/server/ports.sh
source "$root/bench/server/ports.sh"
games=6 rounds=3 parallel='' build='' kill_instance=1 keep='' game_cpus='' replicas=0
replica_stop=${HOOF_LOAD_REPLICA_STOP:-} replica_start=${HOOF_LOAD_REPLICA_START:-}
server_args="--pwhash-ops min --pwhash-mem min --daily-gift 0 --new-player-gold 1000
  --login-fail-limit-account 1000 --login-fail-limit-address 100000
  --login-fail-limit-account-total 100000 --registrations-per-address-hour 1000000"
while [ $# -gt 0 ]; do
  case $1 in
    --games) games=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-kill) kill_instance=0; shift ;;
    --replicas) replicas=$2; shift 2 ;;
    --replica-stop) replica_stop=$2; shift 2 ;;
    --replica-start) replica_start=$2; shift 2 ;;
    --game-cpus) game_cpus=$2; shift 2 ;;
    --server-args) server_args="$server_args $2"; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -h | --help) sed -n 2,38p "$0"; exit 0 ;;
    *) echo "load_games: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
parallel=${parallel:-$games}
say() { echo "load_games: $*"; }
die() { echo "load_games: $*" >&2; exit 1; }
for n in "$games" "$rounds" "$parallel"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || die "--games, --rounds and --parallel take whole numbers above 0"
done
[[ $replicas =~ ^[0-9]+$ ]] || die "--replicas takes a whole number"
if [ "$replicas" -gt 0 ]; then
  deploy_cmd=$(printf '%q' "$root/deploy/run-local.sh")
  replica_stop=${replica_stop:-"$deploy_cmd replica-stop 1"}
  replica_start=${replica_start:-"$deploy_cmd replica-start 1"}
fi
[ "$rounds" -ge 2 ] || die "--rounds must be at least 2 (rounds after the restart are checked)"
if [ -z "$build" ]; then
  for build in "$root/build-release" "$root/build"; do [ -x "$build/bin/hoofcharge" ] && break; done
fi
for bin in hoofcharge hoofcharge-server; do
  [ -x "$build/bin/$bin" ] || die "$build/bin/$bin is missing: build it first"
done
build=$(cd "$build" && pwd)  # the games run in their own folders
# Without the set-up's own programs there is nothing to run: 77 tells CTest "skipped".
if ! command -v haproxy >/dev/null ||
  ! { command -v initdb || ls /usr/lib/postgresql/*/bin/initdb; } >/dev/null 2>&1; then
  echo "load_games: skipped: HAProxy or PostgreSQL is not installed (scripts/setup installs them)"
  exit 77
fi
for tool in jq psql curl ss timeout; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup installs it)"
done

work=${keep:-$(mktemp -d /tmp/hoof-load.XXXXXX)}
mkdir -p "$work"
state=$(mktemp -u /tmp/hoof-load-deploy.XXXXXX)  # readable by the cluster's user
cleanup() {
  HOOF_STATE=$state "$root/deploy/run-local.sh" stop >/dev/null 2>&1 || true
  [ -z "$keep" ] && rm -rf "$work"
  return 0
}
trap cleanup EXIT

# The game's HTTP time-outs for this run: short, so that a request to a dead instance ends
# well within the scripts' waits ("replies 20") and shows its failure text.
printf 'httpConnectTimeout = 3\nhttpTotalTimeout = 8\n' >"$work/game.conf"
stage_bound=240  # seconds one start of the game may take at most; past it, it hangs

# Title page, switch account, registration form filled in and sent, then the login the
# "registered" box leads to (the points of the screens in design units, as the end-to-end
# tests use them).
register_script() {
  cat <<SCRIPT
wait 2.1
tap 240 112
wait 0.5
tap 345 234
wait 0.5
tap 318 558
text $1
tap 318 483
text 玩家$2
tap 318 408
text pw&secret
tap 318 333
text pw&secret
tap 240 257
replies 20
wait 0.5
dump register-reply.json
tap 240 372
wait 0.5
tap 135 234
replies 20
wait 0.5
replies 20
wait 0.5
dump register.json
quit
SCRIPT
}

# One round: the game logs in by itself, upgrades the charge prop, wins level 1 (the
# charge key, a revival taken, the level complete panel confirmed: the upload), then
# opens the leaderboard.
round_script() {
  local r=$1
  printf 'wait 2.1\ntap 240 225\nreplies 20\nwait 0.5\nreplies 20\nwait 0.5\ndump start-%s.json\n' "$r"
  # The upgrade's answer (done, too few bones or the failure text) is a box: closed.
  printf 'tap 208 60\nwait 0.5\ntap 385 592\nreplies 20\nwait 1\ntap 240 372\nwait 0.5\n'
  printf 'tap 432 843\nwait 0.5\n'
  printf 'tap 196 322\nwait 0.5\ntap 352 232\nwait 0.3\ntap 352 232\nwait 0.5\n'
  printf 'tap 240 450\nwait 0.5\ntap 240 450\n'
  for _ in $(seq 100); do printf 'key action\nwait 0.25\ntap 140 75\nwait 0.25\n'; done
  printf 'tap 163 257\nreplies 20\nwait 0.5\nreplies 20\nwait 0.5\ndump run-%s.json\n' "$r"
  printf 'tap 125 847\nwait 0.5\nreplies 20\nwait 0.5\ndump board-%s.json\nquit\n' "$r"
}

# Runs one start of game G with SCRIPT; its outcome is its exit status (124: it hung).
play() {
  local g=$1 name=$2 dir=$work/game-$1 status=0
  local pin=()
  [ -n "$game_cpus" ] && pin=(taskset -c "$game_cpus")
  (cd "$dir" && "${pin[@]}" timeout -k 5 "$stage_bound" "$build/bin/hoofcharge" --headless \
    --seed 7 --server "$lb_url" --config "$work/game.conf" --data-dir "$dir/data" \
    --script "$dir/$name.script" >"$dir/$name.log" 2>&1) || status=$?
  echo "$status" >"$dir/$name.status"
  echo "$name" >>"$work/ended"
}

phone_of() { printf '139%08d' "$1"; }

# True when the last registration of the game in DIR ended logged in.
registered() {
  [ "$(cat "$1/register.status")" = 0 ] &&
    [ "$(jq -r '.global.player.id // 0' "$1/register.json" 2>/dev/null)" != 0 ]
}

one_game() {
  local g=$1 dir=$work/game-$1
  mkdir -p "$dir/data"
  register_script "$(phone_of "$g")" "$g" >"$dir/register.script"
  for try in 1 2 3; do
    play "$g" register
    registered "$dir" && break
    [ "$try" = 3 ] && break
    cp "$dir/register-reply.json" "$dir/register-refused-$try.json" 2>/dev/null ||
      echo '{}' >"$dir/register-refused-$try.json"
  done
  for r in $(seq "$rounds"); do
    round_script "$r" >"$dir/round-$r.script"
    play "$g" "round-$r"
  done
}

ended_count() { [ -f "$work/ended" ] && wc -l <"$work/ended" || echo 0; }

# Waits until at least N starts of the game have ended (all games run in the background).
wait_ended() {
  local n=$1
  while [ "$(ended_count)" -lt "$n" ]; do
    jobs -r | grep -q . || return 0  # every game is done
    sleep 0.05
  done
}

# True once a request waits, unread, on one of the connections to PORT listed in FILE
# (bytes in its receive queue). The connections HAProxy kept alive before the freeze carry
# only game requests; its health checks come on new ones. (HAProxy sends no request that
# went out to an instance again (deploy/haproxy.cfg): each one waiting there is answered
# 502 when the instance dies, and the game shows its failure text; only a connection that
# failed before its request went out is tried on another instance.)
request_waiting_on() {
  ss -tnH state established "( sport = :$1 )" |
    awk 'NR == FNR {known[$1]; next} $1 > 0 && ($4 in known) {found = 1} END {exit !found}' "$2" -
}

# The chaos: once a third of the starts have ended, instance 2 is frozen (SIGSTOP) until a
# request waits on it, or 15 s at most, then killed with SIGKILL: so it dies with requests
# in flight. The replica is stopped right after. The instance is started again on its
# address (same command line, same CPUs: its replicas list names the stopped one) once half
# of the starts have ended, the replica once two thirds have.
killed_at='' restarted_at='' in_flight=no replica_stopped_at='' replica_started_at=''
chaos() {
  local total=$((games * (rounds + 1))) pid cpus address log=$state/instance2
  wait_ended $((total / 3))
  pid=$(sed -n 2p "$state/instance.pids")
  mapfile -d "" -t argv <"/proc/$pid/cmdline"
  cpus=$(taskset -cp "$pid" | sed 's/.*: //')
  address=$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$log.out")
  kill -STOP "$pid"
  ss -tnH state established "( sport = :${address##*:} )" | awk '{print $4}' >"$work/kept-alive"
  for _ in $(seq 300); do
    request_waiting_on "${address##*:}" "$work/kept-alive" && { in_flight=yes; break; }
    jobs -r | grep -q . || break
    sleep 0.05
  done
  kill -KILL "$pid"
  killed_at=$(ended_count)
  say "instance 2 ($address) killed with SIGKILL after $killed_at starts of the game" \
    "(a request waiting on it: $in_flight)"
  if [ -n "$replica_stop" ]; then
    HOOF_STATE=$state bash -c "$replica_stop" >>"$work/replica.log" 2>&1 ||
      die "the replica could not be stopped ($replica_stop): $(tail -n 3 "$work/replica.log")"
    replica_stopped_at=$(ended_count)
    say "replica stopped after $replica_stopped_at starts"
    replicas_answering "$((replicas - 1)) of $replicas" 1 3 || left_out=no
  fi
  wait_ended $((total / 2))
  restart_instance
  if [ -n "$replica_start" ]; then
    wait_ended $((total * 2 / 3))
    HOOF_STATE=$state bash -c "$replica_start" >>"$work/replica.log" 2>&1 ||
      die "the replica could not be started again ($replica_start): $(tail -n 3 "$work/replica.log")"
    replica_started_at=$(ended_count)
    say "replica started again after $replica_started_at starts"
    replicas_answering "$replicas of $replicas" 1 2 3 || taken_back=no
  fi
}

# replicas_answering "K of N" INSTANCE...: waits (10 s at most) until each instance's
# /health says that K of its N replicas take reads; false when one does not.
left_out=yes taken_back=yes
replicas_answering() {
  local want=$1 n address health
  shift
  for n in "$@"; do
    address=$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$state/instance$n.out")
    for _ in $(seq 200); do
      health=$(curl -s -m 2 "http://$address/health" | jq -r '.results.replicas // empty' 2>/dev/null) || true
      [ "$health" = "$want" ] && break
      sleep 0.05
    done
    [ "$health" = "$want" ] || { say "instance $n: /health says replicas \"$health\", not \"$want\""; return 1; }
  done
  say "instances $*: $want replicas take reads"
}

# Starts instance 2 again on its address, with the command line and CPUs it had (argv,
# cpus, address, log: set by chaos).
restart_instance() {
  for i in "${!argv[@]}"; do [ "${argv[$i]}" = 127.0.0.1:0 ] && argv[i]=$address; done
  # The connections the kernel closed for the dead instance hold its port (FIN-WAIT) until
  # HAProxy closes its ends, or for net.ipv4.tcp_fin_timeout (60 s) at most: wait for that.
  for attempt in $(seq 200); do
    if ss -tanH "( sport = :${address##*:} )" | grep -qv '^TIME-WAIT'; then
      sleep 0.5
      continue
    fi
    taskset -c "$cpus" "${argv[@]}" >"$log.out" 2>>"$log.err" &
    local new=$!
    while kill -0 "$new" 2>/dev/null && ! grep -q 'listening on' "$log.out"; do sleep 0.05; done
    if grep -q 'listening on' "$log.out"; then
      sed -i "2s/.*/$new/" "$state/instance.pids"
      restarted_at=$(ended_count)
      say "instance 2 started again on $address after $restarted_at starts (try $attempt)"
      return 0
    fi
  done
  die "instance 2 could not be started again on $address: $(tail -n 2 "$log.err")"
}

# HAProxy as run-local.sh starts it logs warnings only. Here it also logs every request (a
# second log target, at level info, in a config file read before the deploy's own), for the
# figures at the end.
mkdir -p "$work/bin"
printf 'global\n    log stderr format raw local0 info\n' >"$work/haproxy-requests.cfg"
printf '#!/bin/sh\nexec %q -f %q "$@"\n' "$(command -v haproxy)" "$work/haproxy-requests.cfg" \
  >"$work/bin/haproxy"
chmod +x "$work/bin/haproxy"

say "starting PostgreSQL ($replicas replicas), 3 instances and HAProxy"
PATH=$work/bin:$PATH HOOF_STATE=$state HOOF_BUILD=$build HOOF_INSTANCES=3 HOOF_LB_PER_ADDRESS=100000 \
  HOOF_REPLICAS=$replicas \
  HOOF_SERVER_ARGS="$server_args" start_run_local "$work/deploy.log" ||
  { cat "$work/deploy.log" >&2; die "the set-up did not start"; }
lb_url=http://127.0.0.1:$lb_port
db_uri=postgresql://hoof@127.0.0.1:$pg_port/postgres
say "$games games x $rounds rounds, $parallel at once, against $lb_url"
started=$(date +%s.%N)
play_all() {
  local running=0
  for g in $(seq "$games"); do
    one_game "$g" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
  done
  wait
}
play_all &
players_pid=$!
if [ $kill_instance = 1 ]; then chaos; fi
wait "$players_pid" || true
seconds=$(awk -v a="$(date +%s.%N)" -v b="$started" 'BEGIN {printf "%.1f", a - b}')

# --- What the games were told, against what the database holds ---------------------------
failure_texts='链接失败， 请检查网络|提交数据失败|服务器繁忙，请稍后再试|登录已失效，请重新登录'
texts_of() { jq -r '.. | objects | select(.type == "Label") | .text // empty' "$1" 2>/dev/null; }
field_of() { jq -r "$2 // empty" "$1" 2>/dev/null; }
failures=()
fail() { failures+=("$*"); echo "  FAIL: $*"; }
declare -A told db_score
accepted=0 told_failed=0 offline=0 hangs=0 register_retries=0
while IFS='|' read -r phone score; do db_score[$phone]=$score; done < <(
  psql -qAt "$db_uri" -c "SELECT phone, score FROM accounts")

# check_round G R ID: classifies round R of game G (account ID) and checks what can be
# checked of it. A start that could not log in shows the failure text and stays on the
# title page (the rest of its script may log in again, or play as a guest).
check_round() {
  local g=$1 r=$2 id=$3 dir=$work/game-$1 status start_score='' run_score baseline
  status=$(cat "$dir/round-$r.status")
  [ "$status" = 124 ] && { hangs=$((hangs + 1)); fail "game $g round $r hung (over $stage_bound s)"; return 0; }
  [ "$status" = 0 ] || { fail "game $g round $r: the game exited $status (see $dir/round-$r.log)"; return 0; }
  baseline=${told[$g]:-0}
  if [ "$(field_of "$dir/start-$r.json" .global.player.id)" = "$id" ]; then
    start_score=$(field_of "$dir/start-$r.json" .global.player.score)
    # Each login brings back what the server holds: at least every score accepted before.
    [ "${start_score:-0}" -ge "$baseline" ] ||
      fail "game $g round $r: logged in with score $start_score, but $baseline was accepted before"
    baseline=${start_score:-0}
  else
    offline=$((offline + 1))
    texts_of "$dir/start-$r.json" | grep -qE "$failure_texts" ||
      fail "game $g round $r: not logged in, and no failure text shown"
  fi
  run_score=$(field_of "$dir/run-$r.json" .global.player.score)
  if [ "$(field_of "$dir/run-$r.json" .global.player.id)" = "$id" ] &&
    [ "${run_score:-0}" -gt "$baseline" ]; then
    accepted=$((accepted + 1))
    told[$g]=$run_score
  elif texts_of "$dir/run-$r.json" | grep -qE "$failure_texts"; then
    told_failed=$((told_failed + 1))
  elif [ -z "$start_score" ]; then
    : # the start failed, and the script went on elsewhere
  else
    fail "game $g round $r: the upload was not accepted, and no failure text shown"
  fi
  return 0
}

say "checking $games games"
for g in $(seq "$games"); do
  dir=$work/game-$g
  for refused in "$dir"/register-refused-*.json; do
    [ -f "$refused" ] || continue
    register_retries=$((register_retries + 1))
    texts_of "$refused" | grep -qE "$failure_texts" ||
      fail "game $g: a registration was not taken, and no failure text shown ($refused)"
  done
  if ! registered "$dir"; then
    fail "game $g: registration did not end logged in after 3 tries ($dir/register.log)"
    continue
  fi
  id=$(field_of "$dir/register.json" .global.player.id)
  for r in $(seq "$rounds"); do check_round "$g" "$r" "$id"; done
  phone=$(phone_of "$g")
  [ "${db_score[$phone]:-0}" -ge "${told[$g]:-0}" ] ||
    fail "game $g: the database holds score ${db_score[$phone]:-none}, the game was told ${told[$g]} was accepted"
  [ "$(field_of "$dir/run-$rounds.json" .global.player.score)" = "${told[$g]:-}" ] ||
    fail "game $g: its last round, after the restart, was not accepted"
done
replays=$(cat "$state"/instance*.err 2>/dev/null | grep -c 'replay of an accepted upload' || true)
[ "$replays" = 0 ] || fail "the instances refused $replays upload(s) as replays: the proxy sent them twice"
if [ $kill_instance = 1 ]; then
  curl -sf -o /dev/null "http://$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' \
    "$state/instance2.out")/health" || fail "the restarted instance does not answer /health"
fi

# The instances left the stopped replica out and took it back once it streamed again (as
# their /health tells), each replica streams again and, once it has replayed all the
# primary wrote, holds what the primary holds.
if [ "$replicas" -gt 0 ] && [ $kill_instance = 1 ]; then
  [ $left_out = yes ] || fail "an instance did not leave the stopped replica out within 10 s"
  [ $taken_back = yes ] || fail "an instance did not take the replica back within 10 s of its start"
fi
if [ "$replicas" -gt 0 ]; then
  if HOOF_STATE=$state "$root/deploy/run-local.sh" replicas-synced >>"$work/replica.log" 2>&1; then
    players_sum="SELECT count(*) || ' ' || coalesce(sum(score), 0) FROM accounts"
    on_primary=$(psql -qAtX "$db_uri" -c "$players_sum")
    for port in $replica_ports; do
      streams=$(psql -qAtX "postgresql://hoof@127.0.0.1:$port/postgres" \
        -c "SELECT status FROM pg_stat_wal_receiver" 2>&1) || true
      [ "$streams" = streaming ] || fail "replica on port $port does not stream at the end ($streams)"
      on_replica=$(psql -qAtX "postgresql://hoof@127.0.0.1:$port/postgres" -c "$players_sum" 2>&1) || true
      [ "$on_replica" = "$on_primary" ] ||
        fail "replica on port $port holds players and score sum \"$on_replica\", the primary \"$on_primary\""
    done
  else
    fail "the replicas did not catch up with the primary: $(tail -n 2 "$work/replica.log")"
  fi
fi

# --- Requests as HAProxy logged them ------------------------------------------------------
cp "$state/haproxy.log" "$work/haproxy.log" 2>/dev/null || true
# httplog: ... frontend backend/server Tq/Tw/Tc/Tr/Ta status bytes ... "METHOD PATH ..."
awk '/"(GET|POST) / && !/\/health / { split($0, f, " "); for (i = 1; i <= NF; i++) if ($i ~ /^-?[0-9]+\/-?[0-9]+\/-?[0-9]+\/-?[0-9]+\/-?[0-9]+$/) { split($i, t, "/"); print t[5], $(i + 1); break } }' \
  "$state/haproxy.log" >"$work/requests"
read -r requests p99 worst errors < <(sort -n "$work/requests" | awk '
  { t[NR] = $1; if ($2 !~ /^[23]/) bad++ }
  END { i = int(NR * 0.99 + 0.999); if (i < 1) i = 1
        printf "%d %s %s %d\n", NR, t[i], t[NR], bad }')
rate=$(awk -v n="$requests" -v s="$seconds" 'BEGIN {printf "%.1f", n / (s > 0 ? s : 1)}')
echo
echo "$games games x $rounds rounds in $seconds s: $accepted uploads accepted, $told_failed failed with the game's text, $offline starts not logged in, $hangs hung"
echo "registrations turned away with the game's text and tried again: $register_retries"
echo "requests through HAProxy: $requests ($rate/s), p99 $p99 ms, slowest $worst ms, errors $errors (not 2xx/3xx)"
if [ $kill_instance = 1 ]; then
  echo "instance 2 killed after $killed_at starts (a request waiting on it: $in_flight), back after $restarted_at"
  [ -n "$replica_stopped_at" ] &&
    echo "replica stopped after $replica_stopped_at starts, back after ${replica_started_at:-never}"
fi
if [ ${#failures[@]} -gt 0 ]; then
  echo "${#failures[@]} checks failed"
  exit 1
fi
echo "all checks passed"
