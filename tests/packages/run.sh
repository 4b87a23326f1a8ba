#!/usr/bin/env bash
# Makes the packages (scripts/package.sh) and tests them: the archives' contents and the Linux
# install script natively, the Windows installer in a fresh Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/package.sh
version=$(cat build/native/generated/version.txt)
packages="dist/mossKeel-$version-win64-setup.exe dist/mossKeel-$version-win64.zip dist/mossKeel-$version-linux-x86_64.tar.gz"
# Reproducible: the binaries linked again (at another time) give the same packages, byte for byte.
sha256sum $packages >build/package-hashes.txt
rm -f build/win/shell/mossKeel.dll build/win/presets/mkpreset.exe build/win/host/mkhost.exe \
  build/native/shell/mossKeel.so build/native/presets/mkpreset build/native/host/mkhost
bash scripts/package.sh >/dev/null
status=0
if sha256sum -c --quiet build/package-hashes.txt; then
  echo "ok   the packages are byte-identical after linking again"
else
  echo "FAIL the packages differ after linking again"
  status=1
fi
cmake --build build/win -j "$(nproc)" --target mkhost >/dev/null  # the host that loads the installed DLL
bash tests/packages/archives-test.sh dist "$version" build/native/host/mkhost build/native || status=1
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/mk-package.XXXXXX")
tar -xzf "dist/mossKeel-$version-linux-x86_64.tar.gz" -C "$unpacked"
bash tests/packages/install-script-test.sh "$unpacked/mossKeel-$version-linux-x86_64" || status=1
rm -rf "$unpacked"
# A stand-in for a host that keeps the plug-in loaded, and a program that presses the setup's
# buttons (tests only, never packaged).
mkdir -p build/win/tests
for tool in hold-dll dialog-driver; do
  x86_64-w64-mingw32-gcc-posix -municode -O1 -Wall -o "build/win/tests/$tool.exe" "tests/packages/$tool.c"
done
bash tests/packages/windows-installer-test.sh "dist/mossKeel-$version-win64-setup.exe" build/win/host/mkhost.exe \
  build/native build/win/tests/hold-dll.exe "build/package/mossKeel-$version-win64/mossKeel.dll" \
  build/win/tests/dialog-driver.exe || status=1
exit $status
