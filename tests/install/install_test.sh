#!/usr/bin/env bash
# Installing and packaging, from a release build of the game and the server (the calling
# build when it is one, else one made here under BUILD_DIR/install-test/release):
#  1. `cmake --install` into a temporary prefix; the installed game runs headless from
#     another directory, on its own assets, and writes a screenshot.
#  2. cpack makes hoofcharge and hoofcharge-server: their files, modes, control fields and
#     maintainer scripts are checked, and lintian finds no error in either.
#  3. A bare Debian 12 root (debootstrap, with systemd) installs both with apt: the
#     server's user, its config file (root:hoofcharge 0640), its state directory, its
#     unit enabled; systemd-analyze verify passes on the unit.
#  4. systemd boots in that root (systemd-nspawn, its own network): the service starts from
#     its config, answers on 127.0.0.1:8787, writes its database, logs to the journal, comes
#     back after a crash, and stops cleanly; a bad setting stops it with status 2, not
#     retried; the README's backup command copies the database; the game runs there as a
#     player.
#  5. Installing the package again (the upgrade path) keeps an edited config file and its
#     owner and mode.
# Needs root (debootstrap, chroot, systemd-nspawn) and Debian's mirror.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR BUILD_TYPE GENERATOR
set -euo pipefail
source_dir=$1
build=$2
build_type=$3
generator=$4

tmp=$(mktemp -d)
container=
cleanup() {
  # The container is ended by its nspawn's id; nothing of it is mounted outside it.
  if [ -n "$container" ] && kill -0 "$container" 2>/dev/null; then
    kill "$container" 2>/dev/null || true
    wait "$container" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== [${SECONDS} s] $*"; }
show() { [ -s "$1" ] && tail -n 40 "$1" >&2; return 0; }

[ "$(id -u)" -eq 0 ] || fail "the install test needs root (debootstrap, chroot, systemd-nspawn)"
for tool in lintian debootstrap systemd-nspawn systemd-analyze help2man curl sqlite3; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/setup installs it"
done

# --- a release build -------------------------------------------------------------------
if [[ $build_type =~ ^(Release|RelWithDebInfo|MinSizeRel)$ ]]; then
  release=$build
else
  release=$build/install-test/release
  jobs=$(nproc)
  ((jobs > 4)) && jobs=4
  step "release build of the game and the server in $release"
  if ! { cmake -S "$source_dir" -B "$release" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DHOOF_TESTS=OFF -DHOOF_BENCH=OFF && cmake --build "$release" --parallel "$jobs"; } \
    >"$tmp/release.log" 2>&1; then
    show "$tmp/release.log"
    fail "the release build failed"
  fi
fi

# Runs the game under $1 from an unrelated directory with an empty home; $2 names the run.
play() {
  local game=$1 name=$2 prefix
  prefix=$(dirname "$(dirname "$game")")
  mkdir -p "$tmp/elsewhere-$name" "$tmp/home-$name"
  (cd "$tmp/elsewhere-$name" &&
    env -u HOOF_ASSETS HOME="$tmp/home-$name" XDG_DATA_HOME= "$game" \
      --headless --frames 30 --screenshot shot.png --verbose) >"$tmp/$name.log" 2>&1 ||
    { show "$tmp/$name.log"; fail "the $name game did not run"; }
  grep -q "assets from $prefix/share/hoofcharge/assets/" "$tmp/$name.log" ||
    { show "$tmp/$name.log"; fail "the $name game did not use its own assets"; }
  head -c 8 "$tmp/elsewhere-$name/shot.png" | grep -q PNG ||
    fail "the $name game wrote no PNG screenshot"
}

# --- 1. cmake --install ----------------------------------------------------------------
step "cmake --install into a temporary prefix"
cmake --install "$release" --prefix "$tmp/prefix" >"$tmp/install.log"
for f in games/hoofcharge share/applications/hoofcharge.desktop \
  share/icons/hicolor/256x256/apps/hoofcharge.png share/hoofcharge/assets/Data/PointsInfo.json \
  share/man/man6/hoofcharge.6.gz sbin/hoofcharge-server share/man/man8/hoofcharge-server.8.gz \
  share/hoofcharge-server/Data/PropsList.json lib/systemd/system/hoofcharge-server.service \
  etc/hoofcharge/server.conf; do
  [ -e "$tmp/prefix/$f" ] || fail "cmake --install did not put $f under the prefix"
done
grep -q '^Exec=hoofcharge$' "$tmp/prefix/share/applications/hoofcharge.desktop" ||
  fail "the .desktop file does not start hoofcharge"
play "$tmp/prefix/games/hoofcharge" installed

# --- 2. the packages -------------------------------------------------------------------
step "cpack"
(cd "$release" && cpack -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) ||
  { show "$tmp/cpack.log"; fail "cpack failed"; }
game_deb=$(ls "$tmp"/pkg/hoofcharge_*.deb)
server_deb=$(ls "$tmp"/pkg/hoofcharge-server_*.deb)

# Fails unless the package $1 holds every path given after it (as dpkg-deb lists them).
holds() {
  local deb=$1 path
  shift
  dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' >"$tmp/contents"
  for path in "$@"; do
    grep -q " ./${path#/}\$" "$tmp/contents" || fail "$(basename "$deb") lacks $path"
  done
}
holds "$game_deb" /usr/games/hoofcharge /usr/share/man/man6/hoofcharge.6.gz \
  /usr/share/doc/hoofcharge/copyright /usr/share/doc/hoofcharge/changelog.gz \
  /usr/share/hoofcharge/assets/Data/PointsInfo.json /usr/share/applications/hoofcharge.desktop
grep -q '^-rwxr-xr-x root/root ./usr/games/hoofcharge$' "$tmp/contents" ||
  fail "/usr/games/hoofcharge is not root-owned 0755"
holds "$server_deb" /usr/sbin/hoofcharge-server /usr/share/man/man8/hoofcharge-server.8.gz \
  /usr/lib/systemd/system/hoofcharge-server.service /etc/hoofcharge/server.conf \
  /usr/share/hoofcharge-server/Data/PropsList.json \
  /usr/share/doc/hoofcharge-server/copyright /usr/share/doc/hoofcharge-server/changelog.gz
if grep -E -v '^d' "$tmp/contents" | grep -q -E 'games/|usr/bin/'; then
  fail "the server package holds a program outside /usr/sbin"
fi

depends=$(dpkg-deb --field "$game_deb" Depends)
for needed in libsdl2 libsdl2-mixer libsdl2-ttf libcurl fonts-wqy-microhei; do
  [[ $depends == *"$needed"* ]] || fail "hoofcharge does not depend on $needed: $depends"
done
depends=$(dpkg-deb --field "$server_deb" Depends)
for needed in adduser libmicrohttpd libsqlite3 libsodium libpq; do
  [[ $depends == *"$needed"* ]] || fail "hoofcharge-server does not depend on $needed: $depends"
done
[ "$(dpkg-deb --field "$game_deb" Section)" = games ] || fail "hoofcharge is not in section games"
dpkg-deb --ctrl-tarfile "$server_deb" | tar -t >"$tmp/control"
for f in conffiles postinst prerm postrm; do
  grep -q "^./$f\$" "$tmp/control" || fail "hoofcharge-server has no $f"
done
[ "$(dpkg-deb --info "$server_deb" conffiles)" = /etc/hoofcharge/server.conf ] ||
  fail "/etc/hoofcharge/server.conf is not the server's conffile"
for deb in "$game_deb" "$server_deb"; do
  dpkg-deb -x "$deb" "$tmp/unpacked"
done
# The packaged config file is world-readable until postinst narrows it: it holds no key.
if grep -q -E '^[[:space:]]*signing_key' "$tmp/unpacked/etc/hoofcharge/server.conf"; then
  fail "the packaged server.conf sets a signing key"
fi
for program in usr/games/hoofcharge usr/sbin/hoofcharge-server; do
  file -b "$tmp/unpacked/$program" | grep -q ', stripped' || fail "/$program is not stripped"
done

step "lintian"
lintian --fail-on error "$game_deb" "$server_deb" \
  >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log" >&2; fail "lintian found errors"; }
grep -v '^running with root privileges' "$tmp/lintian.log" || echo "lintian: no errors, no warnings"

# --- 3. a bare Debian 12 root ----------------------------------------------------------
# The freshly bootstrapped root and the packages apt fetched into it are kept beside the
# build: the first run downloads about 150 MB, later ones only apt's lists.
cache=$build/install-test
root=$tmp/root
mkdir -p "$cache/apt" "$root"
if [ ! -s "$cache/bookworm-root.tar" ]; then
  step "a bare Debian 12 root (debootstrap minbase with systemd; once per build directory)"
  debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus bookworm "$root" \
    http://deb.debian.org/debian >"$tmp/debootstrap.log" 2>&1 ||
    { show "$tmp/debootstrap.log"; fail "debootstrap could not make a Debian 12 root"; }
  tar -C "$root" -cf "$cache/bookworm-root.tar.part" . && mv "$cache/bookworm-root.tar"{.part,}
else
  step "a bare Debian 12 root from $cache/bookworm-root.tar"
  tar -C "$root" -xf "$cache/bookworm-root.tar"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

step "apt install of both packages in the root"
cp "$game_deb" "$server_deb" "$root/root/"
find "$cache/apt" -name '*.deb' -exec cp -t "$root/var/cache/apt/archives/" {} +
if ! { in_root apt-get update && in_root apt-get install -y --no-install-recommends \
  "/root/$(basename "$game_deb")" "/root/$(basename "$server_deb")"; } >"$tmp/apt.log" 2>&1; then
  show "$tmp/apt.log"
  fail "apt could not install the packages"
fi
find "$root/var/cache/apt/archives" -name '*.deb' -exec cp -n -t "$cache/apt/" {} +

in_root getent passwd hoofcharge | grep -q ':/var/lib/hoofcharge-server:/usr/sbin/nologin$' ||
  fail "no system user hoofcharge with its home in /var/lib/hoofcharge-server"
owner=$(in_root stat -c '%U:%G %a' /etc/hoofcharge/server.conf)
[ "$owner" = "root:hoofcharge 640" ] || fail "server.conf is $owner, not root:hoofcharge 640"
owner=$(in_root stat -c '%U:%G %a' /var/lib/hoofcharge-server)
[ "$owner" = "hoofcharge:hoofcharge 750" ] || fail "the state directory is $owner"
[ -L "$root/etc/systemd/system/multi-user.target.wants/hoofcharge-server.service" ] ||
  fail "the service is not enabled after the install"

step "systemd-analyze verify"
in_root systemd-analyze verify --man=no hoofcharge-server.service >"$tmp/verify.log" 2>&1 ||
  { cat "$tmp/verify.log" >&2; fail "systemd-analyze verify failed"; }
[ ! -s "$tmp/verify.log" ] || { cat "$tmp/verify.log" >&2; fail "systemd-analyze verify warned"; }

# --- 4. systemd in the root ------------------------------------------------------------
step "booting the root with systemd-nspawn"
in_root useradd --create-home player
# nspawn keeps its state in /run/systemd/nspawn, which must be a tmpfs: one in a mount
# namespace of its own (this machine's /run need not be one). "$1" is the inner shell's.
mkdir -p /run/systemd/nspawn
# shellcheck disable=SC2016
unshare --mount --propagation private sh -c 'mount -t tmpfs tmpfs /run/systemd/nspawn &&
  exec systemd-nspawn --quiet --directory="$1" --boot --private-network --register=no \
    --keep-unit --console=pipe' nspawn "$root" >"$tmp/nspawn.log" 2>&1 &
container=$!
init=
for _ in $(seq 100); do
  init=$(pgrep -P "$container" -x systemd || true)
  [ -n "$init" ] && break
  kill -0 "$container" 2>/dev/null || { show "$tmp/nspawn.log"; fail "systemd-nspawn ended"; }
  sleep 0.1
done
[ -n "$init" ] || { show "$tmp/nspawn.log"; fail "systemd did not start in the root"; }
state=
for _ in $(seq 300); do
  state=$(nsenter -t "$init" -a systemctl is-system-running 2>/dev/null || true)
  [[ $state =~ ^(running|degraded)$ ]] && break
  sleep 0.2
done
[[ $state =~ ^(running|degraded)$ ]] || { show "$tmp/nspawn.log"; fail "systemd booted to \"$state\""; }
inside() { nsenter -t "$init" -a "$@"; }
journal() { inside journalctl -u hoofcharge-server -b --no-pager -o cat; }

# Waits until the server's journal has $1 lines saying where it listens.
wait_listening() {
  local n
  for _ in $(seq 150); do
    n=$(journal | grep -c '^hoofcharge-server: listening on 127.0.0.1:8787 ' || true)
    [ "$n" -ge "$1" ] && return 0
    sleep 0.2
  done
  journal >&2
  fail "the service did not listen on 127.0.0.1:8787 (start $1)"
}
wait_listening 1
[ "$(inside systemctl show -P User hoofcharge-server)" = hoofcharge ] || fail "not run as hoofcharge"
pid=$(inside systemctl show -P MainPID hoofcharge-server)
[ "$(inside stat -c %U "/proc/$pid")" = hoofcharge ] || fail "the server process is not hoofcharge's"

# Its sandbox as systemd rates it (0 = fully shut in, 10 = none): today 1.1, the rest is a
# network service's own; above 2 fails.
inside systemd-analyze security --threshold=20 --no-pager hoofcharge-server.service \
  >"$tmp/security.log" 2>&1 || { cat "$tmp/security.log" >&2; fail "the service's sandbox is weaker"; }
grep 'Overall exposure level' "$tmp/security.log"

# From the container's own network: register a player, log in, read the leaderboard.
api() { nsenter -t "$init" -n curl -fsS --max-time 10 "$@"; }
api http://127.0.0.1:8787/health | grep -q '"database":"ok"' || fail "/health did not answer ok"
reply=$(api --data 'acc=13600000001&psw=secret1&name=packaged' http://127.0.0.1:8787/pig/register.json)
[[ $reply == *'"code":"1"'* ]] || fail "registering a player failed: $reply"
reply=$(api --data 'acc=13600000001&psw=secret1' http://127.0.0.1:8787/pig/login.json)
[[ $reply == *'"code":"1"'* ]] || fail "logging in failed: $reply"
[ -s "$root/var/lib/hoofcharge-server/server.db" ] || fail "no database in the state directory"
[ "$(stat -c %U "$root/var/lib/hoofcharge-server/server.db")" = "$(stat -c %U "$root/var/lib/hoofcharge-server")" ] ||
  fail "the database is not owned by the service's user"

step "backup, crash and restart, stop"
sqlite3 "$root/var/lib/hoofcharge-server/server.db" ".backup $tmp/backup.db"
[ "$(sqlite3 "$tmp/backup.db" 'SELECT count(*) FROM accounts')" = 1 ] ||
  fail "the backup does not hold the registered account"
inside sh -c "kill -KILL $pid"
wait_listening 2
[ "$(inside systemctl show -P MainPID hoofcharge-server)" != "$pid" ] || fail "not restarted"
api 'http://127.0.0.1:8787/leaderboard.json' | grep -q '"username":"packaged"' ||
  fail "the player is gone after the restart"
inside systemctl stop hoofcharge-server
[ "$(inside systemctl show -P ExecMainStatus hoofcharge-server)" = 0 ] ||
  { journal >&2; fail "the server did not exit 0 on stop"; }
journal | grep -q 'stopping (signal 15)' || fail "the journal has no stop line"

step "the game as a player in the root"
# A player's PATH on Debian (/etc/profile, login.defs) holds /usr/games.
inside env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games HOME=/home/player \
  /usr/sbin/runuser -u player -- sh -c 'mkdir -p /tmp/elsewhere && cd /tmp/elsewhere &&
  hoofcharge --headless --frames 30 --screenshot shot.png --verbose' >"$tmp/rooted.log" 2>&1 ||
  { show "$tmp/rooted.log"; fail "the game did not run in the root"; }
grep -q 'assets from /usr/share/hoofcharge/assets/' "$tmp/rooted.log" ||
  { show "$tmp/rooted.log"; fail "the game in the root did not use its own assets"; }
inside head -c 8 /tmp/elsewhere/shot.png | grep -q PNG || fail "no screenshot in the root"

step "a bad setting stops the service, not retried"
conf=$root/etc/hoofcharge/server.conf
cp -p "$conf" "$tmp/server.conf"
echo 'no_such_setting = 1' >>"$conf"
inside systemctl start hoofcharge-server || true
for _ in $(seq 50); do
  [ "$(inside systemctl show -P ActiveState hoofcharge-server)" = failed ] && break
  sleep 0.2
done
[ "$(inside systemctl show -P ExecMainStatus hoofcharge-server)" = 2 ] || fail "no exit status 2"
sleep 6 # past RestartSec
[ "$(inside systemctl show -P ActiveState hoofcharge-server)" = failed ] || fail "it was retried"
journal | grep -q 'unknown setting "no_such_setting"' || fail "the journal does not name it"
cp -p "$tmp/server.conf" "$conf"

# --- 5. the upgrade path ---------------------------------------------------------------
step "installing hoofcharge-server again over an edited config"
sed -i 's/^#signing_key = .*/signing_key = Zz9yXw8v/' "$root/etc/hoofcharge/server.conf"
inside dpkg -i "/root/$(basename "$server_deb")" >"$tmp/upgrade.log" 2>&1 ||
  { show "$tmp/upgrade.log"; fail "installing the package again failed"; }
grep -q '^signing_key = Zz9yXw8v$' "$root/etc/hoofcharge/server.conf" || fail "the edit was lost"
owner=$(inside stat -c '%U:%G %a' /etc/hoofcharge/server.conf)
[ "$owner" = "root:hoofcharge 640" ] || fail "after the upgrade server.conf is $owner"
wait_listening 3
journal | grep -q 'Zz9yXw8v' && fail "the journal shows the signing key"
inside sh -c 'cat /proc/[0-9]*/cmdline' | tr '\0' ' ' | grep -q 'Zz9yXw8v' &&
  fail "a command line shows the signing key"

inside systemctl poweroff
wait "$container" || true
container=

echo "install: all cases passed ($(basename "$game_deb"), $(basename "$server_deb"))"
