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
