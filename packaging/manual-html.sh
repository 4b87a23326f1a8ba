#!/usr/bin/env bash
# Makes the HTML manual from docs/manual.md: one self-contained file (pictures and style sheet
# inside), titled once, by its own first heading, with the product version put into its
# commands where the text says @VERSION@.
# Usage: manual-html.sh VERSION OUTPUT_HTML (the version is CMake's project version)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: manual-html.sh VERSION OUTPUT_HTML" >&2; exit 2; }
version=$1
output=$(realpath -m "$2")
cd "$(dirname "$0")/.."
# pagetitle names the browser tab only: the manual's own heading stays the page's one title.
sed "s/@VERSION@/$version/g" docs/manual.md |
  pandoc --from gfm --to html5 --standalone --self-contained --resource-path=docs \
    --metadata pagetitle="ZRK mossKeel $version: user manual" --css docs/manual.css --output "$output"
