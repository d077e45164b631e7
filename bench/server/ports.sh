# shellcheck shell=bash
# Sourced by the server benchmarks and the load test: the ports of the listeners that
# deploy/run-local.sh binds by number (PostgreSQL, HAProxy).
#
# fixed_port: prints a port that nothing listens on now, below the kernel's ephemeral range
#   (net.ipv4.ip_local_port_range, 32768-60999 by default), or above it when the range
#   starts too low. The kernel hands the ports of that range to outgoing connections, so a
#   port picked there can be taken by any client between the choice and the bind; outside
#   it only another program choosing the same number can take it, which lost_port catches.
# lost_port LOG: true when LOG says that a listener could not bind its port, so the start
#   is worth a retry with other ports.
fixed_port() {
  local low=32768 high=60999 port
  read -r low high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
  while :; do
    if [ "$low" -gt 21024 ]; then
      port=$((20000 + RANDOM % (low - 20000)))
    else
      port=$((high + 1 + RANDOM % (65535 - high)))
    fi
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

lost_port() {
  grep -qiE 'address already in use|could not bind|cannot bind' "$1"
}

# start_run_local LOG: "deploy/run-local.sh start" on ports from fixed_port (its other
# settings come from the environment, HOOF_INSTANCES and HOOF_REPLICAS among them), started
# again on other ports when a start lost one, five times at most; sets lb_port, pg_port,
# replica_ports and instance_ports (one port a replica / an instance, space-separated). Its output goes to LOG; on failure the caller
# shows LOG.
start_run_local() {
  local log=$1 attempt deploy k port
  deploy="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/deploy/run-local.sh"
  for attempt in 1 2 3 4 5; do
    lb_port=$(fixed_port)
    pg_port=$(fixed_port)
    replica_ports='' instance_ports=''
    for ((k = 1; k <= ${HOOF_REPLICAS:-0}; k++)); do
      port=$(fixed_port)
      replica_ports+="${replica_ports:+ }$port"
    done
    for ((k = 1; k <= ${HOOF_INSTANCES:-3}; k++)); do
      port=$(fixed_port)
      instance_ports+="${instance_ports:+ }$port"
    done
    # shellcheck disable=SC2086 # one word a port
    distinct_ports "$lb_port" "$pg_port" $replica_ports $instance_ports || continue
    HOOF_LB_BIND=127.0.0.1:$lb_port HOOF_PG_PORT=$pg_port HOOF_REPLICA_PORTS=$replica_ports \
      HOOF_INSTANCE_PORTS=$instance_ports "$deploy" start >"$log" 2>&1 && return 0
    lost_port "$log" || return 1
    echo "a port was taken during start $attempt ($(grep -iE -m1 'already in use|bind' "$log"));" \
      "starting again on other ports" >&2
  done
  echo "gave up: five starts lost a port" >>"$log"
  return 1
}

# distinct_ports PORT...: true when no port is given twice.
distinct_ports() {
  [ "$(printf '%s\n' "$@" | sort -u | wc -l)" -eq $# ]
}
