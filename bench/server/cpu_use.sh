# shellcheck shell=bash
# Sourced by the server benchmarks: how much of its cores each piece of a set-up used during
# a load, so that a report shows what bounds each figure.
#
# The pieces are "NAME PID CORES" lines in $cpu_pieces (set by the caller after a start):
# NAME is shown in the report, PID is the process (an instance, HAProxy, a PostgreSQL
# postmaster), CORES the size of its CPU set. A piece's time is that of the process, of the
# children it has reaped and of its live children: a postmaster's backends are its
# children, and a backend that exits during the load is reaped by it, so none is lost.
#
#   cpu_mark FILE             writes the pieces' clock ticks and the time now to FILE
#   cpu_use FILE WRK_TICKS CORES
#                             prints each piece's share of its cores since the mark in
#                             FILE, "NAME=PERCENT" (pieces of one NAME joined by "/"), and
#                             the load generator's, wrk=PERCENT (its ticks and cores given)
#   wrk_ticks FILE            the ticks of the wrk run whose output (with "times" after
#                             it) is FILE
#   cpu_busiest "NAME=P ..."  the piece with the highest share, "NAME P%"
#   cpu_mean "A" "B"          the share of each piece averaged over two loads
#   cpu_cores LIST            the number of CPUs in a taskset list
#   deploy_pieces ...         the pieces of a deploy/run-local.sh set-up (below)
clock_ticks=$(getconf CLK_TCK)

# tree_ticks PID...: for each PID, its ticks and its live children's (see above).
tree_ticks() {
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v roots="$*" '
    BEGIN { n = split(roots, r, " "); for (i = 1; i <= n; i++) { want[r[i]] = 1; order[i] = r[i] } }
    {
      pid = $1
      line = $0
      sub(/^.*\) /, "", line)  # after "PID (command) ": state, ppid, ... (field 14 is 12 here)
      split(line, f, " ")
      ticks = f[12] + f[13] + f[14] + f[15]
      if (pid in want) total[pid] += ticks
      else if (f[2] in want) total[f[2]] += ticks
    }
    END { for (i = 1; i <= n; i++) printf "%d ", total[order[i]] + 0; print "" }'
}

cpu_mark() {
  local pids
  pids=$(awk '{printf "%s ", $2}' <<<"$cpu_pieces")
  # shellcheck disable=SC2086 # one word a pid
  { date +%s.%N; tree_ticks $pids; } >"$1"
}

cpu_use() {
  local mark=$1 now after
  now=$(date +%s.%N)
  # shellcheck disable=SC2046 # one word a pid
  after=$(tree_ticks $(awk '{printf "%s ", $2}' <<<"$cpu_pieces"))
  awk -v now="$now" -v after="$after" -v hz="$clock_ticks" -v wrk="$2" -v wrk_cores="$3" '
    NR == FNR { if (FNR == 1) start = $1; else split($0, before, " "); next }
    { name[FNR] = $1; cores[FNR] = $3; count = FNR }
    END {
      split(after, later, " ")
      seconds = now - start
      for (i = 1; i <= count; i++) {
        share = 100 * (later[i] - before[i]) / hz / seconds / cores[i]
        if (name[i] in seen) text[name[i]] = text[name[i]] "/" sprintf("%.0f", share)
        else { seen[name[i]] = 1; names[++kinds] = name[i]; text[name[i]] = sprintf("%.0f", share) }
      }
      for (k = 1; k <= kinds; k++) printf "%s=%s ", names[k], text[names[k]]
      printf "wrk=%.0f\n", 100 * wrk / hz / seconds / wrk_cores
    }' "$mark" - <<<"$cpu_pieces"
}

# The wrk run's user and system time, from the "times" lines after its output (the second
# line is the children's: wrk's).
wrk_ticks() {
  awk -v hz="$clock_ticks" '/^[0-9]+m[0-9.]+s [0-9]+m[0-9.]+s$/ { last = $0 }
    END { split(last, t, /[ms]+/); printf "%.0f\n", hz * (60 * t[1] + t[2] + 60 * t[3] + t[4]) }' "$1"
}

cpu_busiest() {
  awk -v use="$1" 'BEGIN {
    n = split(use, piece, " ")
    for (i = 1; i <= n; i++) {
      split(piece[i], kv, "="); m = split(kv[2], v, "/")
      for (j = 1; j <= m; j++) if (v[j] + 0 > best || top == "") { best = v[j] + 0; top = kv[1] }
    }
    printf "%s %d%%\n", top, best
  }'
}

cpu_mean() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= n; i++) {
      split(x[i], kx, "="); split(y[i], ky, "=")
      m = split(kx[2], vx, "/"); split(ky[2], vy, "/")
      out = kx[1] "="
      for (j = 1; j <= m; j++) out = out (j > 1 ? "/" : "") sprintf("%.0f", (vx[j] + vy[j]) / 2)
      printf "%s%s", (i > 1 ? " " : ""), out
    }
    print ""
  }'
}

cpu_cores() { taskset -c "$1" nproc; }

# deploy_pieces STATE "INSTANCE_CPUS" LB_CPUS PG_CPUS ["REPLICA_CPUS"]: sets cpu_pieces to
# the pieces of the deploy/run-local.sh set-up whose files are in STATE (one CPU list an
# instance, one a replica, as given to it): "inst" each instance, "lb" HAProxy, "pg" the
# primary, "replica" each replica.
deploy_pieces() {
  local state=$1 lb=$3 pg=$4 pid n=0 dir
  local -a instance_sets replica_sets
  read -r -a instance_sets <<<"$2"
  read -r -a replica_sets <<<"${5:-}"
  cpu_pieces=''
  while read -r pid; do
    cpu_pieces+="inst $pid $(cpu_cores "${instance_sets[$n]}")"$'\n'
    n=$((n + 1))
  done <"$state/instance.pids"
  cpu_pieces+="lb $(cat "$state/haproxy.pid") $(cpu_cores "$lb")"$'\n'
  cpu_pieces+="pg $(head -1 "$state/pg/data/postmaster.pid") $(cpu_cores "$pg")"
  n=0
  for dir in "$state"/replica*/; do
    [ -f "$dir/data/postmaster.pid" ] || continue
    cpu_pieces+=$'\n'"replica $(head -1 "$dir/data/postmaster.pid") $(cpu_cores "${replica_sets[$n]}")"
    n=$((n + 1))
  done
}
