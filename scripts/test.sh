#!/usr/bin/env bash
# Runs every test: the source format check, the native suite, the Windows DLL's suite under Wine, the packages
# (made, unpacked, installed and uninstalled; tests/packages/), then the native suite again under AddressSanitizer +
# LeakSanitizer + UndefinedBehaviorSanitizer (build/asan)
# and the threading tests under ThreadSanitizer (build/tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-format.sh
bash scripts/build.sh -DMK_WERROR=ON
jobs=$(nproc)
export MK_WINEPREFIX="$PWD/build/wineprefix"
ctest --preset native -j "$jobs"
ctest --preset win -j "$jobs"
# The download packages, made as for a release, then unpacked, installed and uninstalled.
bash tests/packages/run.sh

# Sanitizer runs (presets in CMakePresets.json carry the sanitizer options).
for preset in asan tsan; do
  cmake --preset "$preset" -DMK_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
