#!/usr/bin/env bash
# The LV2 UI in a small lilv host's X11 window on an Xvfb display of the test's own, driven
# with real input: a knob drag and the Process switch reach the plug-in's ports through the
# host's write function with touch gestures; the rocker recalls the next program, which the
# plug-in's bank then has selected; a bank restored with program 12 selected is what the UI
# steps from.
#
# Usage: ui-x11-test.sh LV2_UI_HOST BUNDLE_DIR
set -u
host=$(realpath "$1")
bundle=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11-gui-session.sh"
x11_gui_session 1024x768 xdotool
fail() {
  echo "FAIL: $*"
  echo "--- host log"; tail -n 60 "$work/log.txt" 2>/dev/null
  exit 1
}
mkdir -p "$work/lv2"
ln -s "$bundle" "$work/lv2/mossKeel.lv2"
export LV2_PATH="$work/lv2"
log="$work/log.txt"
commands="$work/commands.txt"
uri="https://quillfen.com/lv2/mossKeel"

count_of() {
  local n
  n=$(grep -cE "$1" "$log" 2>/dev/null)
  echo "${n:-0}"
}
wait_for() {
  local pattern=$1 count=${2:-1} i
  for i in $(seq 1 300); do
    [ "$(count_of "$pattern")" -ge "$count" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || { [ "$(count_of "$pattern")" -ge "$count" ] && return 0; fail "the host ended"; }
    sleep 0.1
  done
  fail "timed out waiting for /$pattern/ x$count"
}
start_host() {
  : >"$commands"
  : >"$log"
  "$host" "$uri" "$commands" "$@" >>"$log" 2>&1 &
  app_pid=$!
  wait_for '^opened [1-9]'
  wait_for '^message request'
  sleep 0.3
}
finish_host() {
  echo quit >>"$commands"
  wait_for '^finished'
  wait "$app_pid" || fail "the host failed"
  app_pid=""
}
state_line() {
  local before
  before=$(count_of '^state ')
  echo state >>"$commands"
  wait_for '^state ' $((before + 1))
  grep '^state ' "$log" | tail -n 1
}

# --- a fresh plug-in: a knob, the switch, the rocker
start_host
grep -q '^resize 400 309$' "$log" || fail "the UI did not ask for its 400 x 309"
# Compression knob (143..257, 143..257): drag up with the button held.
xdotool mousemove 200 200 mousedown 1
for y in 190 180 170 160 150 140; do xdotool mousemove 200 $y; sleep 0.05; done
xdotool mouseup 1
wait_for '^touch compression 0'
grep -q '^touch compression 1' "$log" || fail "no begin of the drag gesture"
last=$(grep '^write compression ' "$log" | tail -n 1 | cut -d' ' -f3)
[ -n "$last" ] || fail "the drag wrote no compression value"
awk -v v="$last" 'BEGIN { exit !(v > 5 && v <= 10) }' || fail "compression went to $last, not up from 5"
# Process switch (262..368, 46..124): its right end is Off.
xdotool mousemove 360 85 click 1
wait_for '^write process 0'
# The rocker's right half (285..300, 285..299): the next program, Default.
xdotool mousemove 295 292 click 1
wait_for '^message snapshot'
state=$(state_line)
echo "$state" | grep -q 'selected=1 name0=Default ' || fail "the plug-in's bank: $state"
echo "$state" | grep -q ' process=2 ' || fail "the recalled program's ports: $state"
finish_host
echo "fresh plug-in: $(count_of '^write ') port writes, $(count_of '^touch ') touch gestures"

# --- a restored bank with program 12 selected: the UI steps on from there
start_host --select 12
xdotool mousemove 295 292 click 1
wait_for '^message snapshot'
state=$(state_line)
echo "$state" | grep -q 'selected=13 name0=Kick Fattener ' || fail "after the restored bank: $state"
finish_host
echo "restored bank: $(grep "^state " "$log" | tail -n 1)"

# --- the mono variant: its Quality port follows its two audio ports; the UI's toggle (368..392,
# 84..132) writes it there and the host's Quality reads High
uri="$uri#mono"
start_host
xdotool mousemove 380 108 click 1
wait_for '^write quality 1'
state=$(state_line)
echo "$state" | grep -q ' quality=1$' || fail "the mono variant's Quality port: $state"
finish_host
uri=${uri%#mono}
echo "mono variant: $(grep '^write quality' "$log" | tail -n 1)"

# --- the host's ui:scaleFactor 2: the UI opens at 200 %; its zoom menu (a right click, the
# drawn menu's rows 36 pixels high at 200 %) resizes the host's window through ui:resize
start_host --scale 2
grep -q '^resize 800 618$' "$log" || fail "at scale 2 the UI did not ask for 800 x 618: $(grep '^resize' "$log")"
xdotool mousemove 60 60 click 3
sleep 0.5
# row 2 (150 %) of the menu opened at (60, 60)
xdotool mousemove 120 $((60 + 1 + 2 * 36 + 18)) click 1
wait_for '^resize 600 464$'
# a knob at 150 %: the compression knob's centre (200, 200) is at (300, 300); the drag runs
# in the editor's units
xdotool mousemove 300 300 mousedown 1
for y in 285 270 255 240 225 210; do xdotool mousemove 300 $y; sleep 0.05; done
xdotool mouseup 1
wait_for '^touch compression 0'
finish_host
echo "scale factor 2: $(grep '^resize' "$log" | tr '\n' ' ')"
echo "PASS"
