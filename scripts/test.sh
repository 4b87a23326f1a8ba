#!/usr/bin/env bash
# Runs every test: the native suite, then the Windows DLL's suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh -DMK_WERROR=ON
jobs=$(nproc)
export MK_WINEPREFIX="$PWD/build/wineprefix"
ctest --test-dir build/native --output-on-failure -j "$jobs"
ctest --test-dir build/win --output-on-failure -j "$jobs"
