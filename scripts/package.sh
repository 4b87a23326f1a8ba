#!/usr/bin/env bash
# Makes the download packages in dist/ from both builds (building what is missing):
#   mossKeel-<version>-win64-setup.exe    the Windows installer (NSIS)
#   mossKeel-<version>-win64.zip          the DLL for installing by hand
#   mossKeel-<version>-linux-x86_64.tar.gz the .so (and the LV2 bundle when built), install.sh
# Each holds the manual (HTML, from docs/manual.md), the licences, the factory bank and the
# command-line tools mkpreset and mkhost (in the installer an optional component).
# Two runs on the same commit give byte-identical packages: every date in them (file times,
# the PE headers' link time) is the last commit's, and files are stored in sorted order.
# The version is the project's (CMakeLists.txt). Needs nsis, pandoc and zip (install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

for tool in makensis pandoc zip; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (run scripts/install-deps.sh)" >&2; exit 1; }
done

# The builds: configured with the presets of CMakePresets.json, when they are not yet.
[ -f build/native/build.ninja ] || cmake --preset native >/dev/null
[ -f build/win/build.ninja ] || cmake --preset win >/dev/null
cmake --build build/native -j "$jobs" >/dev/null
cmake --build build/win -j "$jobs" --target mossKeel mkpreset mkhost >/dev/null

version=$(cat build/native/generated/version.txt)
[ "$version" = "$(cat build/win/generated/version.txt)" ] ||
  { echo "package.sh: build/native and build/win have different versions; rebuild both" >&2; exit 1; }
# File times in the archives: the last commit's (the same sources give the same archives).
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
# strip writes this date as the PE headers' link time; zip stores local times.
export SOURCE_DATE_EPOCH=$epoch TZ=UTC

dist=$root/dist
stage=$root/build/package
rm -rf "$stage"
mkdir -p "$dist" "$stage"

# What every package holds besides the plug-in.
common=$stage/common
mkdir -p "$common"
bash packaging/manual-html.sh "$version" "$common/mossKeel-manual.html"
build/native/presets/mk_factory_bank --bank "$common/mossKeel-factory.zrb"
cp LICENSE.txt "$common/"
{
  cat packaging/third-party-header.txt
  printf '\n\n== Liberation Sans ==\n\n'
  cat gui/fonts/LICENSE
} >"$common/THIRD-PARTY-LICENSES.txt"

# Windows: the stripped DLL and tools, and the MinGW-w64 runtime's licences with the others.
win=$stage/mossKeel-$version-win64
mkdir -p "$win"
cp "$common"/* "$win/"
x86_64-w64-mingw32-strip -o "$win/mossKeel.dll" build/win/shell/mossKeel.dll
x86_64-w64-mingw32-strip -o "$win/mkpreset.exe" build/win/presets/mkpreset.exe
x86_64-w64-mingw32-strip -o "$win/mkhost.exe" build/win/host/mkhost.exe
{
  cat packaging/third-party-header.txt packaging/third-party-windows.txt
  printf '\n\n== Liberation Sans ==\n\n'
  cat gui/fonts/LICENSE
  printf '\n\n== MinGW-w64 runtime and winpthreads ==\n\n'
  cat /usr/share/doc/mingw-w64-common/copyright
} >"$win/THIRD-PARTY-LICENSES.txt"

# Linux: the stripped .so and tools, the install script and, when it was built, the LV2 bundle.
linux=$stage/mossKeel-$version-linux-x86_64
mkdir -p "$linux"
cp "$common"/* "$linux/"
strip --strip-unneeded -o "$linux/mossKeel.so" build/native/shell/mossKeel.so
strip -o "$linux/mkpreset" build/native/presets/mkpreset
strip -o "$linux/mkhost" build/native/host/mkhost
install -m 0755 packaging/install.sh "$linux/install.sh"
if [ -d build/native/lv2/mossKeel.lv2 ]; then
  cp -R build/native/lv2/mossKeel.lv2 "$linux/"
  find "$linux/mossKeel.lv2" -name '*.so' -exec strip --strip-unneeded {} +
fi

find "$stage" -exec touch -h -d "@$epoch" {} +
chmod -R u=rwX,go=rX "$stage"
chmod 0755 "$linux/install.sh" "$linux/mossKeel.so" "$linux/mkpreset" "$linux/mkhost"

zip_file=$dist/mossKeel-$version-win64.zip
tar_file=$dist/mossKeel-$version-linux-x86_64.tar.gz
setup_file=$dist/mossKeel-$version-win64-setup.exe
rm -f "$zip_file" "$tar_file" "$setup_file"
(cd "$stage" && find "$(basename "$win")" | LC_ALL=C sort | zip -q -X -9 "$zip_file" -@)
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$(basename "$linux")" |
  gzip -9n >"$tar_file"
makensis -V2 -DVERSION="$version" -DSTAGE="$win" -DOUTFILE="$setup_file" packaging/installer.nsi >/dev/null

ls -l "$setup_file" "$zip_file" "$tar_file" | awk '{ printf "%10d  %s\n", $5, $NF }'
