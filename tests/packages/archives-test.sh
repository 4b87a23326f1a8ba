#!/usr/bin/env bash
# The zip and the Linux archive hold exactly the files they should; the Linux install script
# installs into a temporary home (and into a folder given), our host loads the installed
# plug-in from there and renders with the packaged factory bank; --uninstall removes both again
# (install-script-test.sh tries the script's other cases).
# Usage: archives-test.sh DIST_DIR VERSION NATIVE_MKHOST NATIVE_BUILD_DIR
set -u
dist=$(realpath "$1")
version=$2
host=$(realpath "$3")
native_build=$(realpath "$4")
work=$(mktemp -d "${TMPDIR:-/tmp}/mk-archives-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config  # the plug-in's settings stay in the test
failures=0
check() {  # check DESCRIPTION COMMAND...: one line per check
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
same_list() {  # same_list DESCRIPTION EXPECTED_FILE ACTUAL_FILE
  if diff -u "$2" "$3" >"$work/list.diff"; then echo "ok   $1"; else
    echo "FAIL $1"
    cat "$work/list.diff"
    failures=$((failures + 1))
  fi
}
docs="LICENSE.txt THIRD-PARTY-LICENSES.txt mossKeel-factory.zrb mossKeel-manual.html"

# The zip: the DLL, the tools, the manual, the licences and the factory bank in one folder.
win=mossKeel-$version-win64
zip=$dist/$win.zip
{
  echo "$win/"
  for f in $docs mossKeel.dll mkpreset.exe mkhost.exe; do echo "$win/$f"; done
} | LC_ALL=C sort >"$work/zip-expected"
unzip -Z1 "$zip" | LC_ALL=C sort >"$work/zip-actual"
same_list "the zip holds exactly the named files" "$work/zip-expected" "$work/zip-actual"

# The Linux archive: the .so, the tools, the install script, the same documents, the LV2 bundle
# if built.
linux=mossKeel-$version-linux-x86_64
tarball=$dist/$linux.tar.gz
bundle=$native_build/lv2/mossKeel.lv2
{
  echo "$linux/"
  for f in $docs mossKeel.so mkpreset mkhost install.sh; do echo "$linux/$f"; done
  if [ -d "$bundle" ]; then
    (cd "$bundle/.." && find mossKeel.lv2 -type d -printf "$linux/%p/\n" -o -printf "$linux/%p\n")
  fi
} | LC_ALL=C sort >"$work/tar-expected"
tar -tzf "$tarball" | LC_ALL=C sort >"$work/tar-actual"
same_list "the Linux archive holds exactly the named files$([ -d "$bundle" ] && echo ', with the LV2 bundle')" \
  "$work/tar-expected" "$work/tar-actual"

mkdir -p "$work/zip" "$work/tar"
unzip -q "$zip" -d "$work/zip"
tar -xzf "$tarball" -C "$work/tar"
check "both packages carry the same factory bank, manual and licence" \
  bash -c 'for f in mossKeel-factory.zrb mossKeel-manual.html LICENSE.txt; do cmp -s "$1/$f" "$2/$f" || exit 1; done' _ \
  "$work/zip/$win" "$work/tar/$linux"
check "the factory bank is a 2381-byte bank file" test "$(stat -c %s "$work/tar/$linux/mossKeel-factory.zrb")" = 2381
check "the manual is one self-contained HTML file" \
  bash -c 'grep -q "<h1" "$1" && ! grep -Eo "(src|href)=\"[^\"#]*\"" "$1" | grep -Ev "=\"(data:|https?:|mailto:)"' _ \
  "$work/tar/$linux/mossKeel-manual.html"
check "the install script and the plug-in are executable" test -x "$work/tar/$linux/install.sh" -a -x "$work/tar/$linux/mossKeel.so"
check "the packaged mkpreset writes the factory bank" \
  bash -c '"$1/mkpreset" --factory "$2/packaged-tool.fxb" >/dev/null && test -s "$2/packaged-tool.fxb"' _ "$work/tar/$linux" "$work"
check "the packaged mkhost loads the packaged plug-in" \
  bash -c '"$1/mkhost" info "$1/mossKeel.so" | grep -q "\"ZRK mossKeel\""' _ "$work/tar/$linux"

# The install script, into a temporary home.
"$host" generate "$work/in.wav" --seconds 1 >/dev/null
home=$work/home
mkdir -p "$home"
run_install() { env -i PATH="$PATH" HOME="$home" sh "$work/tar/$linux/install.sh" "$@" >"$work/install.log" 2>&1; }
check "install.sh exits with 0" run_install
installed=$home/.vst/mossKeel.so
check "the plug-in is in ~/.vst" cmp -s "$installed" "$work/tar/$linux/mossKeel.so"
check "the manual is in ~/.local/share/mossKeel" test -f "$home/.local/share/mossKeel/mossKeel-manual.html"
if [ -d "$bundle" ]; then
  check "the LV2 bundle is in ~/.lv2" diff -r "$work/tar/$linux/mossKeel.lv2" "$home/.lv2/mossKeel.lv2"
  if command -v lv2ls >/dev/null; then
    check "an LV2 host finds the installed bundle in ~/.lv2" \
      bash -c 'LV2_PATH="$1" lv2ls | grep -qi mosskeel' _ "$home/.lv2"
  fi
  if command -v lv2apply >/dev/null; then
    check "an LV2 host renders through the installed bundle" \
      bash -c 'LV2_PATH="$1" lv2apply -i "$2" -o "$3" https://quillfen.com/lv2/mossKeel >/dev/null 2>&1 && test -s "$3"' _ \
      "$home/.lv2" "$work/in.wav" "$work/lv2-out.wav"
  fi
fi
info=$(XDG_CONFIG_HOME=$home/.config "$host" info "$installed" 2>&1)
check "our host loads the installed plug-in" grep -q '"ZRK mossKeel"' <<<"$info"
bank=$home/.local/share/mossKeel/mossKeel-factory.zrb
mkpreset=$native_build/presets/mkpreset
check "the packaged bank holds the factory programs (as the preset converter sees them)" \
  bash -c '"$1" "$2" "$3/packaged.fxb" >/dev/null && "$1" --factory "$3/factory.fxb" >/dev/null &&
           cmp -s "$3/packaged.fxb" "$3/factory.fxb"' _ "$mkpreset" "$bank" "$work"
# Program 12 of the packaged bank, handed to the plug-in as a VST 2 program file.
"$mkpreset" "$bank" "$work/program12.fxp" --program 12 >/dev/null
check "our host renders program 12 of the packaged bank through the installed plug-in" \
  "$host" render "$installed" "$work/in.wav" "$work/out.wav" --fxp "$work/program12.fxp"
check "the program reached the plug-in" \
  bash -c '"$1" info "$2" --fxp "$3" | grep -q "program 0: \"Hats Smasher\""' _ "$host" "$installed" \
  "$work/program12.fxp"
check "install.sh FOLDER installs there" run_install "$work/elsewhere/vst"
check "the plug-in is in the folder given" test -x "$work/elsewhere/vst/mossKeel.so"
check "install.sh --uninstall exits with 0" run_install --uninstall
check "the uninstall removed the plug-in and the documents" test ! -e "$installed" -a ! -e "$home/.local/share/mossKeel"
check "the uninstall removed the plug-in of the other folder too" test ! -e "$work/elsewhere/vst/mossKeel.so"

echo "archives test: $failures failures"
[ "$failures" = 0 ]
