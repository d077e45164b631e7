#!/usr/bin/env bash
# The web build's benchmarks (bench/web/bench.mjs): the busiest run frame in headless
# Chromium and the simulation under node, each against the native build in the same
# run, the first load's bytes and the time to the first title frame. The last line is
# the ratios line of bench/README.md.
#
# usage: bench/web/run_browser.sh [BUILD_DIR]     (default: build-release; the web build
#        is build-web/, or HOOF_WEB_ROOT)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
web=${HOOF_WEB_ROOT:-$root/build-web/web}
[ -f "$web/index.html" ] ||
  { echo "run_browser: no web build in $web (cmake --preset web && cmake --build --preset web)" >&2; exit 1; }
for program in hoofcharge hoofcharge-server bench_run; do
  [ -x "$build/bin/$program" ] || { echo "run_browser: build $program in $build first" >&2; exit 1; }
done
[ -d "$root/tests/web/node_modules/playwright-core" ] || (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
HOOF_WEB_ROOT=$web HOOF_NATIVE_BIN=$build/bin HOOF_ASSETS=$root/assets exec node "$here/bench.mjs"
