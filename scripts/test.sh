#!/usr/bin/env bash
# Runs every test: the source format check, the native suite, the Windows DLL's suite under Wine,
# the aarch64 engine tests under qemu-user, the packages (made, unpacked, installed and uninstalled;
# tests/packages/), then the native suite again under AddressSanitizer + LeakSanitizer +
# UndefinedBehaviorSanitizer (build/asan) and the threading tests under ThreadSanitizer (build/tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-format.sh
bash scripts/build.sh -DMK_WERROR=ON
jobs=$(nproc)
export MK_WINEPREFIX="$PWD/build/wineprefix"

# The aarch64 build: only the engine tests, and the plug-in and host with which the native system
# test compares its samples; the engine tests run under qemu-user beside the native suite.
cmake --preset aarch64 -DMK_WERROR=ON >/dev/null
cmake --build build/aarch64 -j "$jobs" --target engine_tests mossKeel mkhost
qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64/engine/tests/engine_tests >build/aarch64/engine-tests.log 2>&1 &
armTests=$!

ctest --preset native -j "$jobs"
ctest --preset win -j "$jobs"
if ! wait "$armTests"; then
  cat build/aarch64/engine-tests.log
  echo "the aarch64 engine tests failed under qemu" >&2
  exit 1
fi
tail -n 3 build/aarch64/engine-tests.log

# The download packages, made as for a release, then unpacked, installed and uninstalled.
bash tests/packages/run.sh

# Sanitizer runs (presets in CMakePresets.json carry the sanitizer options).
for preset in asan tsan; do
  cmake --preset "$preset" -DMK_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
