#!/usr/bin/env bash
# Drives the toolkit in a real Win32 window under Wine with real X input, in its own Xvfb
# display and Wine desktop: drags the knob (every mouse step waits until the program has
# seen the previous one; it logs the cursor positions and buttons it reads), with Shift
# pressed half-way, turns the wheel, Ctrl+clicks, types a name into the text field and picks a pop-up menu entry with the keyboard. Then checks
# the values and the program's comparison of its window on screen with the toolkit's own
# drawing of the same state.
# Usage: window-drag-test.sh PROGRAM.exe
set -u
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../scripts/wine-gui-session.sh"
wine_gui_session 1024x768

log="$work/log.txt"
cd "$work"
wine explorer "/desktop=mkgui$$,1024x768" "$program" log.txt capture.bmp >"$work/wine-output.txt" 2>&1 &
app_pid=$!

fail() {
  echo "$1"
  echo "--- program log"
  tail -n 40 "$log" 2>/dev/null
  echo "--- program output"
  tail -n 20 "$work/wine-output.txt" 2>/dev/null
  exit 1
}

# Waits until the log holds a line exactly $1.
await() {
  local i
  for i in $(seq 1 200); do
    grep -qx "$1" "$log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "timed out waiting for '$1'"
}

# Waits until the last log line that starts with the word $1 is "$1 $2"; $3 says what for.
await_last() {
  local i
  for i in $(seq 1 200); do
    [ "$(grep "^$1 " "$log" 2>/dev/null | tail -n 1)" = "$1 $2" ] && return 0
    sleep 0.05
  done
  fail "timed out waiting for $3"
}

# Waits until the last cursor position the program logged is ($1, $2).
await_position() { await_last pos "$1 $2" "the program to see the cursor at ($1, $2)"; }

for i in $(seq 1 300); do
  grep -q "^origin " "$log" 2>/dev/null && break
  sleep 0.1
done
read -r _ ox oy < <(grep "^origin " "$log") || fail "the program did not open its window"

# Waits until the last button state the program logged is $1 (kLButton 1, kShift 8, ...).
await_buttons() { await_last buttons "$1" "the program to see buttons $1"; }

# Value of the knob at the end of gesture $1, checked against $2 within 0.001.
expect_gesture() {
  local value
  value=$(grep "^gesture $1 knob " "$log" | awk '{print $4}')
  [ -n "$value" ] || fail "no gesture $1"
  awk -v v="$value" -v e="$2" 'BEGIN { d = v - e; exit !(d < 0.001 && d > -0.001) }' ||
    fail "gesture $1 left the knob at $value, expected $2"
}

# Knob centre (200, 200) in window coordinates; drag 50 pixels up in steps of 10, then
# with Shift held 50 more (a quarter of the rate), release Shift, release the button.
x=200
y=200
xdotool mousemove $((ox + x)) $((oy + y))
await_position $x $y
xdotool mousedown 1
await "begin 5"
for step in $(seq 1 10); do
  if [ "$step" = 6 ]; then
    xdotool keydown shift
    await_buttons 9
  fi
  xdotool mousemove $((ox + x)) $((oy + y - 10 * step))
  await_position $x $((y - 10 * step))
done
xdotool keyup shift
await_buttons 1
xdotool mouseup 1
await "end 5"
# 0.2 + 2 x 50 / 500 + 2 x 50 / 2000 (drag scale 0.5)
expect_gesture 1 0.45
# Back over the knob, one wheel notch up: a tenth more.
xdotool mousemove $((ox + x)) $((oy + y))
await_position $x $y
xdotool click 4
for i in $(seq 1 200); do
  [ "$(grep -c '^end 5$' "$log")" -ge 2 ] && break
  sleep 0.05
done
[ "$(grep -c '^end 5$' "$log")" -ge 2 ] || fail "the wheel did not reach the knob"
expect_gesture 2 0.55

# Ctrl+click: back to the default.
xdotool keydown ctrl
await_buttons 16
xdotool click 1
xdotool keyup ctrl
await "gesture 3 knob 0.5000"

# The program-name field: a click opens the system's text field, Return commits.
xdotool mousemove $((ox + 190)) $((oy + 292))
await_position 190 292
xdotool click 1
await "editing"
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 20 "Warm Bus"
xdotool key Return
await "text Warm Bus"
await "not editing"

# The pop-up menu (Live, -, First, Second, Third; First current): keys pick Second.
xdotool mousemove $((ox + 258)) $((oy + 292))
await_position 258 292
xdotool click 1
sleep 0.5
xdotool key Down Down Down Return
await "menu 2 Second"

for i in $(seq 1 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
wait "$app_pid"
status=$?
app_pid=""
grep -q "^exit 0$" "$log" || fail "the program reports a failure (status $status)"
grep -q "^final knob 0.500000 meter 0.500000$" "$log" || fail "unexpected final values"
grep -q "^capture differing 0$" "$log" || fail "the window differs from the toolkit's drawing"
if [ -n "${MK_KEEP_CAPTURE:-}" ]; then cp capture.bmp "$MK_KEEP_CAPTURE"; fi
echo "knob dragged with and without Shift, wheeled, reset by Ctrl+click; name typed, menu entry picked; window identical to the toolkit's drawing"
