#!/usr/bin/env bash
# scripts/check seen from outside, in a small git repository of its own with the project's
# .clang-format and .clang-tidy: a tracked source that clang-format would change fails the
# format step and is named; a clang-tidy finding fails the tidy step and is named, a clean
# source passes; with --since only the sources changed since the given revision are read
# (a changed header through its own source), and on that revision's own history the last
# commit's.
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
printf '%s' "$clean" >lib/clean.cpp
printf '%s' "$clean" >lib/later.cpp
printf '#pragma once\nint twice(int x);\n' >lib/clean.h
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
check tidy --since main || fail "tidy --since: a clean change refused for a finding it did not touch"
grep -q 'over 1 sources' "$tmp/out" || fail "tidy --since: not only the changed source read"
# A changed header brings its own source.
printf '#pragma once\nint twice(int x);  // doubles\n' >lib/clean.h
check tidy --since main || fail "tidy --since: a changed header refused"
grep -q 'over 2 sources' "$tmp/out" || fail "tidy --since: the header's source not read"
git checkout -q lib/clean.h
# Touching the source with the finding fails.
printf '\n' >>lib/bad.cpp
if check tidy --since main; then fail "tidy --since: a changed source with a finding passed"; fi
git checkout -q lib/bad.cpp

# On main's own history: the last commit's changes (here the finding's).
git checkout -q main
if check tidy --since main; then fail "tidy --since on main: the last commit's finding passed"; fi
echo "check_test: all cases passed"
