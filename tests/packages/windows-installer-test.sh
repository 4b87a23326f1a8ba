#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix, as a studio deploys it: a silent install into
# a chosen folder, our host loading and rendering the plug-in from there, a second install over
# the first that keeps the user's registry values, and a silent uninstall that removes the DLL
# and the Add/Remove Programs entry but keeps those values.
# Usage: windows-installer-test.sh SETUP.exe MKHOST.exe NATIVE_BUILD_DIR
set -u
setup=$(realpath "$1")
host=$(realpath "$2")
native_build=$(realpath "$3")
native_host=$native_build/host/mkhost
plugin_so=$native_build/shell/mossKeel.so

work=$(mktemp -d "${TMPDIR:-/tmp}/mk-installer-test.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY  # silent mode needs no screen; without one Wine shows no first-run dialogs
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...: one line per check
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
drive_c=$WINEPREFIX/drive_c
docs="$drive_c/Program Files/Quillfen/ZRK mossKeel"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZRK mossKeel'
memo_key='HKLM\SOFTWARE\Quillfen\ZRKMK1\MemoA'
prefs_key='HKLM\SOFTWARE\Quillfen\ZRKMK1\Preferences'
# A value's data as "reg query" prints it ("    NAME    REG_TYPE    DATA").
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -F "    $2    REG_" | sed -E 's/^ +.+ {4}REG_[A-Z_]+ {4}//'
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
# Runs a Windows program and waits until every process of the prefix has ended (an
# uninstaller hands over to a copy of itself in the temporary folder and returns at once).
run_and_wait() {
  wine "$@" >/dev/null 2>&1
  local status=$?
  wineserver -w
  return $status
}

start=$(date +%s)
wineboot -i >/dev/null 2>&1
wineserver -w
echo "fresh prefix in $(($(date +%s) - start)) s"

# A silent install into the folder asked for.
check "silent install exits with 0" run_and_wait "$setup" /S '/D=C:\Studio\VST64'
check "the DLL is in the folder asked for" test -f "$drive_c/Studio/VST64/mossKeel.dll"
for file in mossKeel-manual.html mossKeel-factory.zrb LICENSE.txt THIRD-PARTY-LICENSES.txt Uninstall.exe; do
  check "$file is in the program folder" test -f "$docs/$file"
done
check "Add/Remove Programs entry names the product" test "$(reg_value "$uninstall_key" DisplayName)" = "ZRK mossKeel"
check "the entry carries the version the plug-in reports" \
  test "$(reg_value "$uninstall_key" DisplayVersion)" = "$("$native_host" --version | sed -E 's/^mkhost ([^ ]+).*/\1/')"
check "the entry remembers the plug-in folder" test "$(reg_value "$uninstall_key" VstFolder)" = 'C:\Studio\VST64'

# Our host loads the installed plug-in from there and renders a factory program through it.
"$native_host" generate "$work/in.wav" --seconds 2 >/dev/null
"$native_build/presets/mkpreset" --factory "$work/program12.fxp" --program 12 >/dev/null
cp "$work/in.wav" "$work/program12.fxp" "$drive_c/"
info=$(wine "$host" info 'C:\Studio\VST64\mossKeel.dll' 2>&1 | tr -d '\r')
check "our host loads the installed DLL" grep -q '"ZRK mossKeel"' <<<"$info"
check "our host renders through the installed DLL" \
  wine "$host" render 'C:\Studio\VST64\mossKeel.dll' 'C:\in.wav' 'C:\out.wav' --fxp 'C:\program12.fxp'
"$native_host" render "$plugin_so" "$work/in.wav" "$work/native.wav" --fxp "$work/program12.fxp" >/dev/null
check "the rendering is the native plug-in's, sample for sample within 1e-5" \
  python3 "$(dirname "$0")/compare-wav.py" "$drive_c/out.wav" "$work/native.wav" 1e-5

# The user's memory slot and meter preference, as the plug-in stores them.
wine reg add "$memo_key" /v name /t REG_SZ /d 'My Vocal' /f >/dev/null 2>&1
wine reg add "$memo_key" /v 'param  5' /t REG_BINARY /d 0000403f /f >/dev/null 2>&1
wine reg add "$prefs_key" /v PPMhold /t REG_BINARY /d 0000803f /f >/dev/null 2>&1

# A second install without /D= goes to the earlier install's folder and keeps the values.
check "second silent install exits with 0" run_and_wait "$setup" /S
check "the second install used the earlier folder" test -f "$drive_c/Studio/VST64/mossKeel.dll"
check "no second copy in the default folder" test ! -e "$drive_c/Program Files/VSTPlugins/mossKeel.dll"
check "the memory slot is kept over the second install" test "$(reg_value "$memo_key" name)" = "My Vocal"
check "the meter preference is kept over the second install" test "$(reg_value "$prefs_key" PPMhold)" = 0000803F

# The silent uninstall.
check "silent uninstall exits with 0" run_and_wait "$docs/Uninstall.exe" /S
check "the DLL is removed" test ! -e "$drive_c/Studio/VST64/mossKeel.dll"
check "the program folder is removed" test ! -e "$docs"
check "the Add/Remove Programs entry is removed" bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$uninstall_key"
check "the memory slot is kept by a silent uninstall" test "$(reg_value "$memo_key" name)" = "My Vocal"
check "the memory slot's values are kept" test "$(reg_value "$memo_key" 'param  5')" = 0000403F
check "the meter preference is kept by a silent uninstall" test "$(reg_value "$prefs_key" PPMhold)" = 0000803F

echo "installer test: $failures failures, $(($(date +%s) - start)) s"
[ "$failures" = 0 ]
