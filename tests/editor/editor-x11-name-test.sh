#!/usr/bin/env bash
# The Linux editor's name field with real input (xdotool) on an Xvfb display of the test's
# own: the first click after the editor opens, and the first click after the host's window
# took the keyboard back, each open the field, and the keys typed next reach it, not the host.
#
# Usage: editor-x11-name-test.sh MKHOST PLUGIN.so
set -u
host=$(realpath "$1")
plugin=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11-gui-session.sh"
x11_gui_session 1280x1024 xdotool
fail() {
  echo "FAIL: $*"
  echo "--- host log"; tail -n 40 "$work/log.txt" 2>/dev/null
  exit 1
}
cd "$work"
log="$work/log.txt"
commands="$work/commands.txt"
: >"$commands"
: >"$log"
"$host" edit "$plugin" --commands "$commands" >>"$log" 2>&1 &
app_pid=$!
wait_for() {
  local i
  for i in $(seq 1 300); do
    [ "$(grep -cE "$1" "$log")" -ge "${2:-1}" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the host ended"
    sleep 0.1
  done
  fail "timed out waiting for /$1/"
}
send() {
  local before
  before=$(grep -cxF "done $1" "$log")
  echo "$1" >>"$commands"
  wait_for "^done $1\$" $((before + 1))
}
wait_for '^window '
read -r _ ox oy < <(grep -E '^window ' "$log" | tail -n 1)
sleep 0.5

# Types a name into the field after one click and checks that the program took it.
rename_with_one_click() {
  xdotool mousemove $((ox + 194)) $((oy + 292))
  sleep 0.1
  xdotool click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 0.3
  send program
  [ "$(grep -E '^program ' "$log" | tail -n 1)" = "program $1" ] ||
    fail "$2: $(grep -E '^program ' "$log" | tail -n 1)"
}
rename_with_one_click 'First Click' "the first click after the editor opened did not open the field"
host_window=$(xdotool search --name '^ZRK mossKeel$' | head -n 1)
[ -n "$host_window" ] || fail "no host window"
xdotool windowfocus "$host_window"
sleep 0.3
rename_with_one_click 'After Host' "the first click after the host took the keyboard did not open the field"
echo quit >>"$commands"
wait_for '^finished'
wait "$app_pid" || fail "the host failed"
app_pid=""
echo "both first clicks opened the field"
