#!/usr/bin/env bash
# Builds both targets with the configurations of CMakePresets.json: the native Linux plug-in
# and tools (preset native, build/native) and the Windows x64 DLL and its test programs
# (preset win, build/win). Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in native win; do
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
