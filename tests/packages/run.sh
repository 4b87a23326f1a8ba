#!/usr/bin/env bash
# Makes the packages (scripts/package.sh) and tests them: the archives' contents and the Linux
# install script natively, the Windows installer in a fresh Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/package.sh
cmake --build build/win -j "$(nproc)" --target mkhost >/dev/null  # the host that loads the installed DLL
version=$(cat build/native/generated/version.txt)
status=0
bash tests/packages/archives-test.sh dist "$version" build/native/host/mkhost build/native || status=1
# A stand-in for a host that keeps the plug-in loaded (tests only, never packaged).
holder=build/win/tests/hold-dll.exe
mkdir -p "$(dirname "$holder")"
x86_64-w64-mingw32-gcc-posix -municode -O1 -Wall -o "$holder" tests/packages/hold-dll.c
bash tests/packages/windows-installer-test.sh "dist/mossKeel-$version-win64-setup.exe" build/win/host/mkhost.exe \
  build/native "$holder" "build/package/mossKeel-$version-win64/mossKeel.dll" || status=1
exit $status
