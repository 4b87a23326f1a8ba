#!/usr/bin/env bash
# The Linux editor beside its host, with real input (xdotool) on an Xvfb display of the
# test's own: the first click on the name field after the editor opens, and the first click
# after the host's window took the keyboard back, each open the field, and the keys typed
# next reach it, not the host; while the preset chooser (zenity) is open the host keeps
# running (it answers a request), the chooser sits above the host's window, and it closes
# when the editor does; the chooser the toolkit draws (no zenity on the PATH) runs beside the
# host too and shows its warning about an existing file clear of its buttons.
#
# Usage: editor-x11-host-test.sh MKHOST PLUGIN.so
set -u
host=$(realpath "$1")
plugin=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11-gui-session.sh"
x11_gui_session 1280x1024 xdotool xprop zenity import compare convert
fail() {
  echo "FAIL: $*"
  [ -n "${MK_KEEP_PICTURES:-}" ] && import -window root "$MK_KEEP_PICTURES/failed.png" 2>/dev/null
  echo "--- host log"; grep -av dconf "$work/log.txt" | tail -n 20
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
    if ! kill -0 "$app_pid" 2>/dev/null; then
      [ "$(grep -cE "$1" "$log")" -ge "${2:-1}" ] && return 0  # it wrote the line and ended meanwhile
      fail "the host ended while waiting for /$1/"
    fi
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

# Clicks at (x, y) of the editor and prints the id of the visible window titled $3 that the
# click opens (waits up to 10 s; empty when none came).
click_for_window() {
  local i id
  xdotool mousemove $((ox + $1)) $((oy + $2))
  sleep 0.1
  xdotool click 1
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}
# True when the host answers a request within 5 s (it is not held by a dialog of the editor's).
host_answers() {
  local i before
  before=$(grep -cxF "done program" "$log")
  echo program >>"$commands"
  for i in $(seq 1 50); do
    [ "$(grep -cxF "done program" "$log")" -gt "$before" ] && return 0
    sleep 0.1
  done
  return 1
}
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

# The chooser runs beside the host: a request sent while it is open is answered at once.
chooser=$(click_for_window 61 285 'Save preset as\.\.\.')
[ -n "$chooser" ] || fail "no chooser"
host_answers || fail "the host did not answer while the chooser was open"
xdotool search --onlyvisible --name '^Save preset as\.\.\.$' >/dev/null || fail "the chooser closed by itself"
for i in $(seq 1 30); do
  transient=$(xprop -id "$chooser" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*')
  [ -n "$transient" ] && break
  sleep 0.1
done
[ -n "$transient" ] && [ $((transient)) = $((host_window)) ] ||
  fail "the chooser is not attached to the host's window (WM_TRANSIENT_FOR ${transient:-none}, host $host_window)"
sleep 0.3
xdotool windowfocus "$chooser"
sleep 0.2
xdotool type --delay 10 beside
sleep 0.3
xdotool key Return
for i in $(seq 1 50); do [ -f "$work/beside.zrk" ] && break; sleep 0.1; done
[ "$(stat -c %s "$work/beside.zrk" 2>/dev/null)" = 77 ] || fail "the preset chosen beside the host was not saved"

# Closing the editor while its chooser is open closes the chooser too.
[ -n "$(click_for_window 125 285 'Select preset to load\.\.\.')" ] || fail "no load chooser"
send close
for i in $(seq 1 50); do
  xdotool search --onlyvisible --name '^Select preset to load\.\.\.$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Select preset to load\.\.\.$' >/dev/null 2>&1 &&
  fail "the chooser stayed open after its editor closed"

echo quit >>"$commands"
wait_for '^finished'
wait "$app_pid" || fail "the host failed"
app_pid=""

# The drawn chooser: saving over beside.zrk shows the warning; the buttons' row stays as it was.
: >"$commands"
PATH=/nonexistent "$host" edit "$plugin" --commands "$commands" >>"$log" 2>&1 &
app_pid=$!
wait_for '^window ' 2
read -r _ ox oy < <(grep -E '^window ' "$log" | tail -n 1)
sleep 0.5
drawn=$(click_for_window 61 285 'Save preset as\.\.\.')
[ -n "$drawn" ] || fail "no drawn chooser"
host_answers || fail "the host did not answer while the drawn chooser was open"
sleep 0.4
xdotool windowfocus "$drawn"
sleep 0.2
import -window "$drawn" "$work/chooser-before.png"
read -r width height < <(convert "$work/chooser-before.png" -format '%w %h' info:)
xdotool type --delay 10 beside
sleep 0.2
xdotool key Return
sleep 0.5
import -window "$drawn" "$work/chooser-warned.png"
[ -n "${MK_KEEP_PICTURES:-}" ] && cp "$work/chooser-warned.png" "$MK_KEEP_PICTURES/"
# The buttons' row (the bottom 40 pixels) is untouched by the warning, and the warning shows.
row="${width}x40+0+$((height - 40))"
convert "$work/chooser-before.png" -crop "$row" +repage "$work/row-before.png"
convert "$work/chooser-warned.png" -crop "$row" +repage "$work/row-warned.png"
off=$(compare -metric AE "$work/row-before.png" "$work/row-warned.png" null: 2>&1 | cut -d' ' -f1)
[ "$off" = 0 ] || fail "the warning about the existing file covers the buttons ($off pixels of their row changed)"
shown=$(compare -metric AE "$work/chooser-before.png" "$work/chooser-warned.png" null: 2>&1 | cut -d' ' -f1)
[ "${shown:-0}" -gt 100 ] || fail "no warning shown about the existing file"
xdotool key Escape
sleep 0.3
echo quit >>"$commands"
wait_for '^finished' 2
wait "$app_pid" || fail "the host failed"
app_pid=""
echo "both first clicks opened the field; the host ran beside the chooser, which sat above its window; the drawn chooser's warning keeps clear of its buttons"
