#!/usr/bin/env bash
# Installing: `cmake --install` into a temporary prefix, then the installed game runs
# headless from another directory, on its own assets, and writes a screenshot; the Debian
# package declares its dependencies, and its contents unpacked into a temporary root run
# the same way.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the game under $1/bin from an unrelated directory with an empty home.
play() {
  local prefix=$1 name=$2
  mkdir -p "$tmp/elsewhere-$name" "$tmp/home-$name"
  (cd "$tmp/elsewhere-$name" &&
    env -u HOOF_ASSETS HOME="$tmp/home-$name" XDG_DATA_HOME= "$prefix/bin/hoofcharge" \
      --headless --frames 30 --screenshot shot.png --verbose) >"$tmp/$name.log" 2>&1 ||
    { cat "$tmp/$name.log" >&2; fail "the $name game did not run"; }
  grep -q "assets from $prefix/share/hoofcharge/assets/" "$tmp/$name.log" ||
    { cat "$tmp/$name.log" >&2; fail "the $name game did not use its own assets"; }
  [ -s "$tmp/elsewhere-$name/shot.png" ] || fail "the $name game wrote no screenshot"

  head -c 8 "$tmp/elsewhere-$name/shot.png" | grep -q PNG || fail "the screenshot is not PNG"
}

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log"
for f in bin/hoofcharge share/applications/hoofcharge.desktop \
  share/icons/hicolor/256x256/apps/hoofcharge.png share/hoofcharge/assets/Data/PointsInfo.json; do
  [ -e "$tmp/prefix/$f" ] || fail "cmake --install did not put $f under the prefix"
done
grep -q '^Exec=hoofcharge$' "$tmp/prefix/share/applications/hoofcharge.desktop" ||
  fail "the .desktop file does not start hoofcharge"
play "$tmp/prefix" installed

(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$tmp"/pkg/*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libsdl2 libsdl2-mixer libsdl2-ttf libcurl fonts-wqy-microhei; do
  [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
dpkg-deb -x "$deb" "$tmp/root"
play "$tmp/root/usr" packaged
echo "install: all cases passed ($deb)"
