# shellcheck shell=bash
# Sourced by the server benchmarks: how much of its cores each piece of a set-up used during
# a load, and how busy those cores were in all (the machine is shared: other programs may
# take the rest), so that a report shows what bounds each figure.
#
# The pieces are "NAME PID CPUS" lines in $cpu_pieces (set by the caller after a start):
# NAME is shown in the report, PID is the process (an instance, HAProxy, a PostgreSQL
# postmaster), CPUS its taskset list. A piece's time is that of the process, of the
# children it has reaped and of its live children: a postmaster's backends are its
# children, and a backend that exits during the load is reaped by it, so none is lost.
#
#   cpu_mark FILE             writes the pieces' clock ticks, every CPU's busy and total
#                             ticks and the time now to FILE
#   cpu_use FILE WRK_TICKS WRK_CPUS
#                             prints, for each piece since the mark in FILE, its share of
#                             its cores and (in brackets) how busy those cores were with
#                             every program, "NAME=OWN(ALL)" (pieces of one NAME joined by
#                             "/"), and the same for the load generator, wrk=OWN(ALL) (its
#                             ticks and CPU list given)
#   wrk_ticks FILE            the ticks of the wrk run whose output (with "times" after
#                             it) is FILE
#   cpu_busiest "NAME=OWN(ALL) ..."
#                             the piece with the highest own share, "NAME OWN%"
#   cpu_mean "A" "B"          the shares of each piece averaged over two loads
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

# Every CPU's "N BUSY TOTAL" ticks so far, one line (idle and I/O wait are not busy).
cpu_ticks() {
  awk '/^cpu[0-9]/ { t = 0; for (i = 2; i <= NF; i++) t += $i
                     printf "%s %d %d ", substr($1, 4), t - $5 - $6, t } END { print "" }' /proc/stat
}

piece_pids() { awk '{printf "%s ", $2}' <<<"$cpu_pieces"; }

cpu_mark() {
  # shellcheck disable=SC2046 # one word a pid
  { date +%s.%N; tree_ticks $(piece_pids); cpu_ticks; } >"$1"
}

cpu_use() {
  local mark=$1 now after cpus
  now=$(date +%s.%N)
  # shellcheck disable=SC2046 # one word a pid
  after=$(tree_ticks $(piece_pids))
  cpus=$(cpu_ticks)
  awk -v now="$now" -v after="$after" -v cpus_after="$cpus" -v hz="$clock_ticks" \
    -v wrk="$2" -v wrk_cpus="$3" '
    function expand(list, out,   parts, n, i, range, c, count) {
      n = split(list, parts, ",")
      for (i = 1; i <= n; i++) {
        if (split(parts[i], range, "-") == 1) range[2] = range[1]
        for (c = range[1] + 0; c <= range[2] + 0; c++) out[++count] = c
      }
      return count
    }
    # "OWN(ALL)": TICKS over the cores of LIST, and how busy those cores were in all.
    function shares(ticks, list,   set, n, i, busy, total) {
      n = expand(list, set)
      for (i = 1; i <= n; i++) {
        busy += cpu_busy_after[set[i]] - cpu_busy[set[i]]
        total += cpu_total_after[set[i]] - cpu_total[set[i]]
      }
      return sprintf("%.0f(%.0f)", 100 * ticks / hz / seconds / n, total > 0 ? 100 * busy / total : 0)
    }
    NR == FNR {
      if (FNR == 1) start = $1
      else if (FNR == 2) split($0, before, " ")
      else for (i = 1; i <= NF; i += 3) { cpu_busy[$i] = $(i + 1); cpu_total[$i] = $(i + 2) }
      next
    }
    { name[FNR] = $1; list[FNR] = $3; count = FNR }
    END {
      split(after, later, " ")
      n = split(cpus_after, c, " ")
      for (i = 1; i <= n; i += 3) { cpu_busy_after[c[i]] = c[i + 1]; cpu_total_after[c[i]] = c[i + 2] }
      seconds = now - start
      for (i = 1; i <= count; i++) {
        share = shares(later[i] - before[i], list[i])
        if (name[i] in text) text[name[i]] = text[name[i]] "/" share
        else { names[++kinds] = name[i]; text[name[i]] = share }
      }
      for (k = 1; k <= kinds; k++) printf "%s=%s ", names[k], text[names[k]]
      print "wrk=" shares(wrk, wrk_cpus)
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
      for (j = 1; j <= m; j++) {
        split(vx[j], px, /[()]/); split(vy[j], py, /[()]/)
        out = out (j > 1 ? "/" : "") sprintf("%.0f(%.0f)", (px[1] + py[1]) / 2, (px[2] + py[2]) / 2)
      }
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
    cpu_pieces+="inst $pid ${instance_sets[$n]}"$'\n'
    n=$((n + 1))
  done <"$state/instance.pids"
  cpu_pieces+="lb $(cat "$state/haproxy.pid") $lb"$'\n'
  cpu_pieces+="pg $(head -1 "$state/pg/data/postmaster.pid") $pg"
  n=0
  for dir in "$state"/replica*/; do
    [ -f "$dir/data/postmaster.pid" ] || continue
    cpu_pieces+=$'\n'"replica $(head -1 "$dir/data/postmaster.pid") ${replica_sets[$n]}"
    n=$((n + 1))
  done
}
