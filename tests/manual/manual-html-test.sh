#!/usr/bin/env bash
# The manual names the version in one place: its commands say @VERSION@ (no version number of
# their own), and the HTML that the packages carry has the project's version in them and one
# title (one first-level heading, one <title>).
# Usage: manual-html-test.sh VERSION
set -u
version=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/mk-manual-html.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
# The code of the manual: fenced blocks and inline code.
awk '/^```/ { fenced = !fenced; next } fenced { print; next } { while (match($0, /`[^`]+`/)) {
  print substr($0, RSTART, RLENGTH); $0 = substr($0, RSTART + RLENGTH) } }' "$root/docs/manual.md" >"$work/code"
check "the manual's commands name no version number" \
  bash -c '! grep -nE "[0-9]+\.[0-9]+\.[0-9]+" "$1"' _ "$work/code"
check "the manual's commands take the version from one place (@VERSION@)" grep -q "mossKeel-@VERSION@-" "$work/code"
bash "$root/packaging/manual-html.sh" "$version" "$work/manual.html"
html=$work/manual.html
check "the HTML has one first-level heading" test "$(grep -o "<h1" "$html" | wc -l)" = 1
check "the HTML has one <title>, with the version" \
  bash -c 'test "$(grep -o "<title>[^<]*</title>" "$1")" = "<title>ZRK mossKeel $2: user manual</title>"' _ \
  "$html" "$version"
check "the HTML's commands carry the project's version" \
  bash -c 'grep -qF "mossKeel-$2-win64-setup.exe /S" "$1" && grep -qF "tar -xzf mossKeel-$2-linux-x86_64.tar.gz" "$1"' _ \
  "$html" "$version"
check "no @VERSION@ is left in the HTML" bash -c '! grep -q "@VERSION@" "$1"' _ "$html"
echo "manual HTML test: $failures failures"
[ "$failures" = 0 ]
