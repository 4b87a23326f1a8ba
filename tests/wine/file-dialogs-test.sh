#!/usr/bin/env bash
# Drives the real Win32 file dialogs and message boxes of the preset system under Wine:
# runs the test program in its own Xvfb display and Wine desktop, answers each dialog with
# keyboard input as a user would, and reports the program's own checks of the files and
# the bank. Usage: file-dialogs-test.sh PROGRAM.exe
set -u
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-gui-session.sh"
wine_gui_session 1280x1024

result="$work/result.txt"
cd "$work"
wine explorer "/desktop=mkpresets$$,1280x1024" "$program" result.txt >/dev/null 2>&1 &
app_pid=$!

# True when at least ${2:-1} windows titled exactly $1 are up.
window_up() {
  local id count=0
  for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && count=$((count + 1))
  done
  [ "$count" -ge "${2:-1}" ]
}

# Waits until the program announced STEP $1 and ${3:-1} windows titled $2 are up.
await() {
  local step=$1 title=$2 i
  for i in $(seq 1 300); do
    if grep -qx "STEP $step" "$result" 2>/dev/null && window_up "$title" "${3:-1}"; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  echo "timed out waiting for '$title' ($step)"
  echo "display $DISPLAY"; for id in $(xdotool search --name . 2>/dev/null); do xdotool getwindowname "$id"; done | sort -u
  cat "$result" 2>/dev/null
  exit 1
}
untitled_windows() { xdotool search --onlyvisible --name '^$' 2>/dev/null | wc -l; }
# Waits until more untitled windows than $1 are up.
await_more_untitled() {
  local i
  for i in $(seq 1 100); do
    [ "$(untitled_windows)" -gt "$1" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  echo "timed out waiting for the dialog's warning box"
  exit 1
}
type_name() { xdotool type --delay 10 "$1"; xdotool key Return; }

# A folder below the dialog's start; later dialogs open there.
await save-bank "Save bank as..."; type_name 'chosen\first'
# A name that does not exist is refused by the open dialog itself: its warning box (which
# has no title) comes up over it; then the real name.
await load-bank "Select bank to load..."
before=$(untitled_windows); type_name missing.zrb
await_more_untitled "$before"; xdotool key Return
sleep 0.3; xdotool key ctrl+a; type_name first.zrb
await cancel-save-preset "Save preset as..."; xdotool key Escape
await load-bad-preset "Select preset to load..."; type_name bad.zrk
await load-bad-preset "Error..."; xdotool key Return
await save-preset "Save preset as..."; type_name vox
await load-preset "Select preset to load..."; type_name vox.zrk
await overwrite-bank "Save bank as..."; type_name first.zrb
# The overwrite question comes up over the dialog with the same title: confirm with Yes.
await overwrite-bank "Save bank as..." 2; xdotool key alt+y
await save-over-read-only "Save bank as..."; type_name locked.zrb
await save-over-read-only "Save bank as..." 2; xdotool key alt+y
await save-over-read-only "Error..."; xdotool key Return

for i in $(seq 1 100); do
  grep -q '^RESULT' "$result" 2>/dev/null && break
  sleep 0.1
done
cat "$result"
grep -qx 'RESULT PASS' "$result"
