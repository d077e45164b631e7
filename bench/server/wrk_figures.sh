# shellcheck shell=bash
# Sourced by the server load scripts (run_*.sh).
# wrk_figures FILE LABEL: prints "req/s p99 errors" of the wrk output in FILE, where errors
# are the replies other than 2xx/3xx, the socket errors and the count the Lua script
# printed as "LABEL: N" (replies that are not what a good one holds).
wrk_figures() {
  local rps p99 errors bad
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$1")
  p99=$(awk '$1 == "99%" {print $2}' "$1")
  errors=$(awk '/Non-2xx or 3xx responses:/ {n += $NF} /Socket errors:/ {
      gsub(",", ""); n += $4 + $6 + $8 + $10} END {print n + 0}' "$1")
  bad=$(awk -v label="$2: " 'index($0, label) == 1 {print $NF}' "$1")
  echo "$rps $p99 $((errors + ${bad:-0}))"
}

# wrk_bad_replies_lua TEXT: the Lua lines that count, over every wrk thread, the replies that
# are not 200 or lack TEXT, and print them as "bad replies: N" (the script's setup() must
# keep its threads in a table named threads and its init() set bad = 0).
wrk_bad_replies_lua() {
  cat <<LUA
function response(status, headers, body)
  if status ~= 200 or not string.find(body, '$1', 1, true) then bad = bad + 1 end
end
function done(summary, latency, requests)
  local total = 0
  for _, t in ipairs(threads) do total = total + t:get("bad") end
  print("bad replies: " .. total)
end
LUA
}

# pg_settings_report PORT: the settings of the cluster on PORT that bound what it does under
# load, "name=value" each (the report shows them beside the figures).
pg_settings_report() {
  psql -qAtX -h 127.0.0.1 -p "$1" -U hoof -d postgres -c "SELECT string_agg(name || '=' ||
      current_setting(name), ' ' ORDER BY name) FROM pg_settings WHERE name IN
      ('shared_buffers', 'max_wal_size', 'max_connections', 'wal_buffers', 'fsync',
       'synchronous_commit', 'full_page_writes', 'checkpoint_timeout')"
}
