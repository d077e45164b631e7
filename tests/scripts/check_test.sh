#!/usr/bin/env bash
# scripts/check seen from outside, in a small git repository of its own with the project's
# .clang-format and .clang-tidy: a tracked source that clang-format would change fails the
# format step and is named; a clang-tidy finding fails the tidy step and is named, a clean
# source passes; with --since only the sources changed since the given revision are read
# (a changed header through its source of the same name or its includers, everything
# when .clang-tidy changed), and on that revision's own history the last commit's.
# Usage: check_test.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$tmp/out" >&2 || true; exit 1; }

repo=$tmp/repo
mkdir -p "$repo/scripts" "$repo/lib" "$repo/build"
cp "$src/scripts/check" "$repo/scripts/"
cp "$src/.clang-format" "$src/.clang-tidy" "$repo/"
cd "$repo"
git init -q -b main .
git config user.email check@test
git config user.name check

clean='int twice(int x) {
    return 2 * x;
}
'
# A null pointer dereference, which clang-analyzer-core.NullDereference reports.
finding='int readNull() {
    int* p = nullptr;
    return *p;
}
'
printf '#include "helper.h"\n\n%s' "$clean" >lib/clean.cpp
printf '%s' "$clean" >lib/later.cpp
printf '#pragma once\nint twice(int x);\n' >lib/clean.h
printf '#pragma once\nint helper(int x);\n' >lib/helper.h
echo build/ >.gitignore
# The compile database a build would write, for the three sources.
{
  echo '['
  for f in clean later bad; do
    sep=$([ $f = bad ] && echo "" || echo ",")
    echo "{\"directory\": \"$repo\", \"file\": \"lib/$f.cpp\", \"command\": \"c++ -std=c++20 -c lib/$f.cpp\"}$sep"
  done
  echo ']'
} >build/compile_commands.json
printf '%s' "$clean" >lib/bad.cpp
git add -A && git commit -qm start

check() { scripts/check "$@" --jobs 2 >"$tmp/out" 2>&1; }
# The sources tidy would read, as paths in the repository, one line.
selected() { scripts/check tidy --list "$@" | sed "s|^$(pwd -P)/||" | tr '\n' ' '; }

check format || fail "format: clean sources refused"
printf 'int  spaced(int x){return x;}\n' >lib/spaced.cpp
git add lib/spaced.cpp
if check format; then fail "format: an unformatted tracked source passed"; fi
grep -q 'lib/spaced.cpp' "$tmp/out" || fail "format: the unformatted source is not named"
git rm -qf lib/spaced.cpp

check tidy || fail "tidy: clean sources refused"
printf '%s' "$finding" >lib/bad.cpp
if check tidy; then fail "tidy: a null dereference passed"; fi
grep -q 'lib/bad.cpp:3:.*clang-analyzer-core.NullDereference' "$tmp/out" ||
  fail "tidy: the finding is not named with its place and check"
git commit -qam "a finding"

# A branch that changes only clean code: its sources alone are read.
git checkout -qb change
printf '%s' "$clean" | sed 's/twice/thrice/; s/2 \*/3 */' >lib/later.cpp
git commit -qam "a clean change"
[ "$(selected --since main)" = "lib/later.cpp " ] || fail "--since: not only the changed source"
check tidy --since main || fail "tidy --since: a clean change refused for a finding it did not touch"
# A changed header (not yet committed) brings its source of the same name, or else the
# sources that include it; a changed .clang-tidy brings every source.
printf '#pragma once\nint twice(int x);  // doubles\n' >lib/clean.h
[ "$(selected --since main)" = "lib/clean.cpp lib/later.cpp " ] || fail "--since: clean.h's source"
git checkout -q lib/clean.h
printf '#pragma once\nint helper(int y);\n' >lib/helper.h
[ "$(selected --since main)" = "lib/clean.cpp lib/later.cpp " ] || fail "--since: helper.h's includer"
git checkout -q lib/helper.h
echo '# a comment' >>.clang-tidy
[ "$(selected --since main)" = "lib/bad.cpp lib/clean.cpp lib/later.cpp " ] ||
  fail "--since: a changed .clang-tidy does not bring every source"
git checkout -q .clang-tidy
# Touching the source with the finding fails.
printf '\n' >>lib/bad.cpp
if check tidy --since main; then fail "tidy --since: a changed source with a finding passed"; fi
git checkout -q lib/bad.cpp

# On main's own history: the last commit's changes (here the finding's).
git checkout -q main
if check tidy --since main; then fail "tidy --since on main: the last commit's finding passed"; fi
echo "check_test: all cases passed"
