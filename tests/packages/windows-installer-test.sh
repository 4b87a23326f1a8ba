#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix, as a studio deploys it: a silent install into
# a chosen folder, our host loading and rendering the plug-in from there, a second install over
# the first that keeps the user's registry values, and a silent uninstall that removes the DLL
# and the Add/Remove Programs entry but keeps those values. Then, with a stand-in host holding
# the DLL (HOLD_DLL.exe): setup and uninstall while it runs, a second VST folder, folders that
# cannot be used, an older version over a newer one and the same version again; silently, and
# through the setup's and the uninstaller's own windows (on our own Xvfb, DIALOG_DRIVER.exe
# pressing their buttons).
# Usage: windows-installer-test.sh SETUP.exe MKHOST.exe NATIVE_BUILD_DIR HOLD_DLL.exe PACKAGED_DLL \
#          DIALOG_DRIVER.exe
set -u
setup=$(realpath "$1")
host=$(realpath "$2")
native_build=$(realpath "$3")
holder=$(realpath "$4")
packaged_dll=$(realpath "$5")
driver=$(realpath "$6")
native_host=$native_build/host/mkhost
plugin_so=$native_build/shell/mossKeel.so

work=$(mktemp -d "${TMPDIR:-/tmp}/mk-installer-test.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY  # silent mode needs no screen; without one Wine shows no first-run dialogs
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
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
for file in mossKeel-manual.html mossKeel-factory.zrb LICENSE.txt THIRD-PARTY-LICENSES.txt Uninstall.exe \
  mkpreset.exe mkhost.exe; do
  check "$file is in the program folder" test -f "$docs/$file"
done
check "Add/Remove Programs entry names the product" test "$(reg_value "$uninstall_key" DisplayName)" = "ZRK mossKeel"
check "the entry carries the version the plug-in reports" \
  test "$(reg_value "$uninstall_key" DisplayVersion)" = "$("$native_host" --version | sed -E 's/^mkhost ([^ ]+).*/\1/')"
check "the entry remembers the plug-in folder" test "$(reg_value "$uninstall_key" VstFolder)" = 'C:\Studio\VST64'
check "the installed mkpreset runs" bash -c 'wine "$1" --help 2>&1 | grep -q "mkpreset"' _ "$docs/mkpreset.exe"
check "the installed mkhost runs" bash -c 'wine "$1" --version 2>&1 | grep -q "^mkhost "' _ "$docs/mkhost.exe"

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

# --- a running host holds the DLL ------------------------------------------------------------
# Windows (and Wine) refuse to delete or overwrite a loaded DLL but let it be renamed; a file
# the setup cannot delete now is deleted at the next restart, which `wineboot -r` performs.
dll='C:\Studio\VST64\mossKeel.dll'
dll_unix=$drive_c/Studio/VST64/mossKeel.dll
holder_pid=
hold() {  # hold WINDOWS_PATH: the stand-in host loads that DLL; returns once it has it
  rm -f "$drive_c/held.ready" "$drive_c/held.release"
  wine "$holder" "$1" 'C:\held.ready' 'C:\held.release' >/dev/null 2>&1 &
  holder_pid=$!
  for _ in $(seq 150); do [ -e "$drive_c/held.ready" ] && return 0; sleep 0.1; done
  echo "FAIL the stand-in host did not load $1"
  failures=$((failures + 1))
}
release() {  # the stand-in host unloads the DLL and ends
  touch "$drive_c/held.release"
  wait "$holder_pid"
}
# A command line run as Windows runs it (unquoted /D= and _?= folders may hold spaces), from a
# batch file that waits for it and prints its whole exit code (Wine's own keeps 8 bits).
exits_with() {  # exits_with CODE COMMAND_LINE
  printf '@%s\r\n@echo exit=%%errorlevel%%\r\n' "$2" >"$drive_c/run.bat"
  test "$(wine cmd /c 'C:\run.bat' 2>/dev/null | tr -d '\r' | sed -n 's/^exit=//p')" = "$1"
}
cp "$setup" "$drive_c/setup.exe"
# The uninstaller runs in place (_?=) so that its exit code is its own: otherwise it hands over
# to a copy of itself and returns 0 at once.
uninstall_in_place='"C:\Program Files\Quillfen\ZRK mossKeel\Uninstall.exe" /S _?=C:\Program Files\Quillfen\ZRK mossKeel'
restart_windows() {
  wineboot -r >/dev/null 2>&1
  wineserver -w
}
pending_removals() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null |
    tr -d '\r' | grep -F PendingFileRenameOperations
}
earlier_build() { printf 'earlier build' >>"$1"; }  # the installed DLL made different from the packaged one
is_earlier_build() { ! cmp -s "$1" "$packaged_dll" && tail -c 13 "$1" | cmp -s - <(printf 'earlier build'); }
no_plugin_left_in() { ! ls "$1" 2>/dev/null | grep -qi mosskeel; }

# The setup while a host has the DLL loaded: the new DLL takes its place, the held one is moved
# aside and removed at restart, and the exit code says that a restart is needed.
check "silent install for the held cases exits with 0" run_and_wait "$setup" /S '/D=C:\Studio\VST64'
earlier_build "$dll_unix"
hold "$dll"
check "setup while a host holds the DLL exits with 3010 (restart needed)" exits_with 3010 'C:\setup.exe /S'
check "the new DLL is in place while the host holds the earlier one" cmp -s "$dll_unix" "$packaged_dll"
check "the held DLL is moved aside" is_earlier_build "$dll_unix.old"
check "the held DLL is to be removed at restart" bash -c 'grep -qF "VST64\\mossKeel.dll.old" <<<"$1"' _ "$(pending_removals)"
check "the entry lists the new version" test "$(reg_value "$uninstall_key" DisplayVersion)" = \
  "$("$native_host" --version | sed -E 's/^mkhost ([^ ]+).*/\1/')"
release

# Uninstall while a host has the DLL loaded: said by the exit code, removed at restart.
hold "$dll"
check "uninstall while a host holds the DLL exits with 3010 (restart needed)" exits_with 3010 "$uninstall_in_place"
check "no host finds the held DLL after the uninstall" test ! -e "$dll_unix"
check "the Add/Remove Programs entry is removed" bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$uninstall_key"
release
restart_windows
check "the restart removed every file of the plug-in" no_plugin_left_in "$drive_c/Studio/VST64"
rm -rf "$docs"  # the uninstaller run in place cannot delete itself

# Two VST folders: the earlier install's DLL, held by a host, goes when installing elsewhere,
# and the uninstall removes the new one.
check "silent install into the first folder exits with 0" run_and_wait "$setup" /S '/D=C:\Studio\VST64'
hold "$dll"
check "silent install into a second folder exits with 3010 (restart needed)" \
  exits_with 3010 'C:\setup.exe /S /D=C:\Other VST'
check "the DLL is in the second folder" cmp -s "$drive_c/Other VST/mossKeel.dll" "$packaged_dll"
check "no host finds the earlier folder's copy" test ! -e "$dll_unix"
check "the entry remembers the second folder" test "$(reg_value "$uninstall_key" VstFolder)" = 'C:\Other VST'
check "the uninstall exits with 0" exits_with 0 "$uninstall_in_place"
check "the uninstall removed the second folder's DLL" no_plugin_left_in "$drive_c/Other VST"
release
restart_windows
check "the restart removed the earlier folder's copy" no_plugin_left_in "$drive_c/Studio/VST64"
rm -rf "$docs"

# Folders that cannot be used: nothing installed, nothing removed, exit code 3. The last one
# cannot be created (a file stands where its parent folder would be).
check "silent install for the folder cases exits with 0" run_and_wait "$setup" /S '/D=C:\Studio\VST64'
earlier_build "$dll_unix"
echo "not a folder" >"$drive_c/blocker"
for folder in 'Q:\VST64' 'Studio\VST64' 'C:\blocker\VST64'; do
  check "silent install to $folder exits with 3" exits_with 3 "C:\setup.exe /S /D=$folder"
  check "after $folder the earlier DLL is still in place" is_earlier_build "$dll_unix"
  check "after $folder the entry still names the earlier folder" \
    test "$(reg_value "$uninstall_key" VstFolder)" = 'C:\Studio\VST64'
done

# Other spellings of the installed folder are that folder, not a second one.
for folder in 'C:\Studio\VST64\' 'C:\Studio\..\Studio\VST64'; do
  earlier_build "$dll_unix"
  check "silent install to $folder exits with 0" exits_with 0 "C:\setup.exe /S /D=$folder"
  check "after $folder the new DLL is in place" cmp -s "$dll_unix" "$packaged_dll"
  check "after $folder the entry names the folder in one spelling" \
    test "$(reg_value "$uninstall_key" VstFolder)" = 'C:\Studio\VST64'
done

# Versions: an older one over a newer one only when asked for; the same one again is a repair.
earlier_build "$dll_unix"
wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 9.9.9 /f >/dev/null 2>&1
check "silent install of an older version exits with 4" exits_with 4 'C:\setup.exe /S'
check "the older version changed nothing" is_earlier_build "$dll_unix"
check "the older version with /DOWNGRADE exits with 0" exits_with 0 'C:\setup.exe /S /DOWNGRADE'
check "the older version with /DOWNGRADE is installed" cmp -s "$dll_unix" "$packaged_dll"
earlier_build "$dll_unix"
check "the same version again exits with 0, asking nothing" exits_with 0 'C:\setup.exe /S'
check "the same version again replaced the DLL" cmp -s "$dll_unix" "$packaged_dll"

# --- the same through the windows -------------------------------------------------------------
# -noreset: without it the server resets whenever its last client leaves (the prefix's programs
# all ended), and a program that connects meanwhile is refused and shows no window.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
wineserver -k  # the prefix's session started without a screen; the next program starts one with it
wineserver -w
# Wine's own desktop window: without a window manager its windows come and go without waits.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
version=$("$native_host" --version | sed -E 's/^mkhost ([^ ]+).*/\1/')
setup_caption="ZRK mossKeel $version Setup"
uninstall_caption="ZRK mossKeel $version Uninstall"
started_pid=
start_windows() {  # start_windows COMMAND_LINE: runs it in the background; finished_with waits
  printf '@%s\r\n@echo exit=%%errorlevel%%\r\n' "$1" >"$drive_c/run-windows.bat"
  wine cmd /c 'C:\run-windows.bat' 2>/dev/null | tr -d '\r' | sed -n 's/^exit=//p' >"$work/windows-exit" &
  started_pid=$!
}
finished_with() {  # finished_with CODE
  wait "$started_pid"
  test "$(cat "$work/windows-exit")" = "$1"
}
drive() {  # drive CAPTION STEP...: what the windows showed goes to $work/seen, and to the log when a step fails
  wine "$driver" "$@" >"$work/seen" 2>&1 && return 0
  local status=$?
  sed 's/^/     /' "$work/seen"
  return $status
}
seen() { grep -qF "$1" "$work/seen"; }

# The folder page refuses a relative path and a missing drive; a held DLL is named with the
# program that holds it, and Retry installs once that program is closed.
earlier_build "$dll_unix"
hold "$dll"
start_windows 'C:\setup.exe'
check "the setup says that this version is installed" drive "$setup_caption" "expect:is already installed" \
  click:OK "click:&Next >" "click:I &Agree" "click:&Next >" "expect:VST 2 plug-in folder" 'set:Studio\VST64' \
  click:\&Install "expect:is not a full path"
check "the folder page refuses a relative path" seen 'Studio\VST64 is not a full path'
check "the folder page refuses a missing drive" drive "$setup_caption" click:OK "gone:is not a full path" \
  'set:Q:\VST64' click:\&Install "expect:There is no drive Q:"
check "the folder page tells that the DLL is in use" drive "$setup_caption" click:OK "gone:There is no drive" \
  'set:C:\Studio\VST64' click:\&Install "expect:is in use"
check "the message names the program that holds the DLL" seen "$dll is in use: hold-dll.exe has ZRK mossKeel loaded"
check "nothing is replaced while the message is open" is_earlier_build "$dll_unix"
release
check "Retry after closing the host installs" drive "$setup_caption" "click:&Retry" "expect:Completing"
check "the finish page says it is installed" seen "ZRK mossKeel is installed in C:\Studio\VST64."
drive "$setup_caption" "click:&Finish"
check "the setup exits with 0" finished_with 0
check "the new DLL is in place" cmp -s "$dll_unix" "$packaged_dll"
check "no earlier DLL was moved aside" test ! -e "$dll_unix.old"
check "nothing is left for a restart" test -z "$(pending_removals)"

# An older version over a newer one: asked, and No changes nothing.
earlier_build "$dll_unix"
wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 9.9.9 /f >/dev/null 2>&1
start_windows 'C:\setup.exe'
check "the setup asks before replacing a newer version" drive "$setup_caption" "expect:A newer version" click:\&No
check "the question names both versions" seen "A newer version of ZRK mossKeel, 9.9.9, is installed in C:\Studio\VST64."
check "No ends the setup with exit code 1" finished_with 1
check "No changed nothing" is_earlier_build "$dll_unix"
wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d "$version" /f >/dev/null 2>&1

# The uninstaller while a host holds the DLL: it says so, and removes it at restart.
hold "$dll"
start_windows "${uninstall_in_place/ \/S / }"
check "the uninstaller tells that the DLL is in use" drive "$uninstall_caption" "click:&Uninstall" "expect:is in use"
check "the uninstaller names the program that holds the DLL" seen "hold-dll.exe has ZRK mossKeel loaded"
check "Ignore removes the DLL at restart, and says so" drive "$uninstall_caption" "click:&Ignore" \
  "expect:removed when Windows restarts"
drive "$uninstall_caption" click:OK "expect:Also remove the memory slots" "click:&No" "click:&Close"
check "the uninstaller exits with 3010 (restart needed)" finished_with 3010
check "no host finds the DLL after the uninstall" test ! -e "$dll_unix"
check "the memory slot is kept" test "$(reg_value "$memo_key" name)" = "My Vocal"
release
restart_windows
check "the restart removed every file of the plug-in" no_plugin_left_in "$drive_c/Studio/VST64"

echo "installer test: $failures failures, $(($(date +%s) - start)) s"
[ "$failures" = 0 ]
