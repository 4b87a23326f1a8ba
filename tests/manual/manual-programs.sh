#!/usr/bin/env bash
# The factory programs' table in the manual, between its two marker lines, is the one that
# mk_factory_bank makes from the factory table.
#   manual-programs.sh --check|--write MK_FACTORY_BANK PURPOSES.txt MANUAL.md
set -euo pipefail
mode=$1 tool=$2 purposes=$3 manual=$4
begin='<!-- factory programs: begin (made by mk_factory_bank; cmake --build build/native --target manual_pictures) -->'
end='<!-- factory programs: end -->'
table=$(mktemp)
trap 'rm -f "$table" "$table.md"' EXIT
"$tool" --table "$purposes" >"$table"
grep -qxF "$begin" "$manual" && grep -qxF "$end" "$manual" || { echo "$manual: no table markers" >&2; exit 1; }
awk -v begin="$begin" -v end="$end" -v table="$table" '
  $0 == begin { print; while ((getline line < table) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }' "$manual" >"$table.md"
if [ "$mode" = --write ]; then
  cmp -s "$table.md" "$manual" || cp "$table.md" "$manual"
elif ! diff -u "$manual" "$table.md"; then
  echo "The manual's program table is not the factory bank's; rewrite it with: cmake --build build/native --target manual_pictures" >&2
  exit 1
fi
