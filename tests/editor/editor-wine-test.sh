#!/usr/bin/env bash
# The real DLL's editor in our host's window under Wine, played with real mouse and
# keyboard input (xdotool) in a display and Wine desktop of its own. Every input step
# waits until the host's log shows that the plug-in has seen the previous one.
#
# Usage: editor-wine-test.sh MODE MKHOST.exe PLUGIN.dll [PICTURE.png]
#   session     drag, switch, menu, rename, preset save/load, memory A, about screen;
#               then a fresh editor's picture compared with PICTURE.png, the native
#               build's headless rendering (skipped when there is none)
#   cycles      1000 openings and closings with stable GDI/USER object counts
#   automation  openings and closings while the audio thread automates parameters
#   log         the host's lines and a plug-in's callbacks in one --log file, every line
#               whole and in order (PLUGIN is the host probe, whose parameter 0 answers
#               each setting with the four callbacks of a knob drag)
#   screenshot  writes a fresh editor's picture to PICTURE.png (the README's picture)
#   zoom        in a Wine prefix of the test's own: the level follows LogPixels (96, 144,
#               192); at 144 and 192 the window equals the headless picture of 150 and
#               200 % (PICTURE's folder holds editor_150.png and editor_200.png); real input
#               at 200 %: a drag, a rename, a pick from the zoom menu (the host resizes its
#               window); the choice kept in the registry for a new instance; a host that
#               cannot resize
set -u
mode=$1
host=$(realpath "$2")
plugin=$(realpath "$3")
golden=${4:+$(realpath -m "$4")}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-gui-session.sh"
wine_gui_session 1280x1024 compare convert identify
if [ "$mode" = zoom ]; then
  # The display settings and the stored level are the prefix's: a prefix of this test's own.
  export MK_WINEPREFIX="$work/prefix" WINEPREFIX="$work/prefix"
  bash "$here/../../scripts/wine-run.sh" --setup || exit 1
  trap 'wineserver -k 2>/dev/null; wine_gui_session_end' EXIT
fi
fail() {
  echo "FAIL: $*"
  echo "--- host log"; tail -n 60 "$work/log.txt" 2>/dev/null
  exit 1
}

cd "$work"
log="$work/log.txt"
commands="$work/commands.txt"
: >"$commands"

# Starts the host in a Wine desktop of its own with the given edit options.
start_host() {
  wine explorer "/desktop=mkedit$$,1280x1024" "$host" edit "Z:$plugin" --log log.txt --commands commands.txt \
    "$@" >/dev/null 2>&1 &
  app_pid=$!
}
count_of() {
  local n
  n=$(grep -cE "$1" "$log" 2>/dev/null)
  echo "${n:-0}"
}
# Waits until the log holds at least $2 (default 1) lines matching the regex $1, for at most
# $3 seconds (default 30).
wait_for() {
  local pattern=$1 count=${2:-1} seconds=${3:-30} i
  for i in $(seq 1 $((seconds * 10))); do
    [ "$(count_of "$pattern")" -ge "$count" ] && return 0
    sleep 0.1
  done
  fail "timed out waiting for /$pattern/ x$count"
}
# Sends a command line and waits for the host to have obeyed it.
send() {
  local before
  before=$(grep -cxF "done $1" "$log" 2>/dev/null)
  before=${before:-0}
  echo "$1" >>"$commands"
  wait_for "^done $(printf '%s' "$1" | sed 's/[].[*^$]/\\&/g')\$" $((before + 1))
}
last_param() { grep -E "^param $1 " "$log" | tail -n 1 | cut -d' ' -f3; }
# The last level report's output-minus-input, in dB.
gain_change() {
  send levels
  grep -E '^levels ' "$log" | tail -n 1 | awk '{print $7}'
}
# Window origin on the X screen: the host's client origin plus the Wine desktop's.
locate_window() {
  wait_for '^window '
  read -r _ wx wy < <(grep -E '^window ' "$log" | tail -n 1)
  local desktop geometry
  desktop=$(xdotool search --name "mkedit$$" 2>/dev/null | head -n 1)
  dx=0 dy=0
  if [ -n "$desktop" ]; then
    geometry=$(xdotool getwindowgeometry --shell "$desktop")
    dx=$(echo "$geometry" | sed -n 's/^X=//p')
    dy=$(echo "$geometry" | sed -n 's/^Y=//p')
  fi
  ox=$((wx + dx))
  oy=$((wy + dy))
}
# Mouse to (x, y) in the editor's window.
move() { xdotool mousemove $((ox + $1)) $((oy + $2)); }
click() {
  move "$1" "$2"
  sleep 0.1
  xdotool click 1
}
automates_of() { count_of "^host: automate index $1 "; }
float_gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
float_near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
window_up() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
await_window() {
  local i
  for i in $(seq 1 100); do
    window_up "$1" && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "no window '$1'"
}
# Pixels that differ between two pictures (optionally within a crop geometry WxH+X+Y).
differing_pixels() {
  if [ -n "${3:-}" ]; then
    convert "$1" -crop "$3" +repage "$work/a.png"
    convert "$2" -crop "$3" +repage "$work/b.png"
    set -- "$work/a.png" "$work/b.png"
  fi
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
# A fresh editor (factory settings, silence, mouse away) photographed by the host.
fresh_picture() {
  : >"$commands"
  start_host --signal silence
  wait_for '^opened 1'
  xdotool mousemove 1270 1010
  sleep 1.5
  send "screenshot $1"
  grep -qE "^screenshot $1\$" "$log" || fail "no screenshot"
  echo quit >>"$commands"
  wait_for '^finished'
  wait "$app_pid"
  app_pid=""
}

case "$mode" in
session)
  start_host --print-params --print-callbacks --print-levels
  wait_for '^opened 1'
  locate_window
  sleep 1
  send "screenshot $work/start.png"

  # Compression: a drag upwards, step by step; each step waits for the automation it causes.
  before=$(gain_change)
  move 200 200
  xdotool mousedown 1
  wait_for "^host: beginEdit index 5$"
  for step in 1 2 3 4 5 6 7 8; do
    n=$(automates_of 5)
    move 200 $((200 - 8 * step))
    wait_for "^host: automate index 5 " $((n + 1))
  done
  # Held still, the knob sends nothing more.
  n=$(automates_of 5)
  sleep 1
  [ "$(automates_of 5)" = "$n" ] || fail "a knob held still sent $(($(automates_of 5) - n)) values in a second"
  xdotool mouseup 1
  wait_for "^host: endEdit index 5$"
  [ "$(automates_of 5)" = "$n" ] || fail "letting go of the knob sent a value"
  wait_for '^param 5 '
  compression=$(last_param 5)
  float_gt "$compression" 0.7 || fail "Compression went to $compression"
  sleep 2
  after=$(gain_change)
  float_gt "$before" "$(awk -v a="$after" 'BEGIN { print a + 1.0 }')" ||
    fail "gain change $before dB before the drag, $after dB after"
  echo "compression $compression: gain change $before -> $after dB"

  # Process: the right third of the switch is Off, a clean pass-through.
  click 350 85
  wait_for '^param 0 0 Off'
  sleep 1.5
  off=$(gain_change)
  float_near "$off" 0 0.3 || fail "Off still changes the gain by $off dB"

  # The program menu, with the keyboard: six steps down is program 5.
  click 259 292
  sleep 0.8
  for step in 1 2 3 4 5 6; do xdotool key Down; sleep 0.05; done
  xdotool key Return
  wait_for '^param 6 0.15 '
  send program
  grep -qx 'program CompressMed2' "$log" || fail "menu choice did not recall CompressMed2"

  # The name field.
  click 194 292
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 'Keel Test'
  xdotool key Return
  sleep 0.5
  send program
  grep -qx 'program Keel Test' "$log" || fail "renaming did not reach the program"

  # Save the preset with the real dialog, change a value, load the preset back.
  click 61 285
  await_window 'Save preset as...'
  xdotool type --delay 10 keeltest
  xdotool key Return
  for i in $(seq 1 50); do [ -f "$work/keeltest.zrk" ] && break; sleep 0.1; done
  [ "$(stat -c %s "$work/keeltest.zrk" 2>/dev/null)" = 77 ] || fail "no 77-byte keeltest.zrk"
  send "set 6 0.5"
  wait_for '^param 6 0.5 '
  click 125 285
  await_window 'Select preset to load...'
  xdotool type --delay 10 keeltest.zrk
  xdotool key Return
  wait_for '^param 6 0.15 ' 2
  send program
  [ "$(grep -cx 'program Keel Test' "$log")" -ge 2 ] || fail "loading the preset lost its name"

  # Memory A: store, check the registry, change Compression, recall.
  wine reg delete 'HKLM\SOFTWARE\Quillfen\ZRKMK1\MemoA' /f >/dev/null 2>&1
  kept=$(last_param 5)
  kept_count=$(count_of "^param 5 $kept ")
  click 308 285
  sleep 0.5
  stored=$(wine reg query 'HKLM\SOFTWARE\Quillfen\ZRKMK1\MemoA' 2>/dev/null | tr -d '\r')
  [ "$(echo "$stored" | grep -c 'param')" = 12 ] || fail "memory A holds: $stored"
  echo "$stored" | grep -q 'name.*REG_SZ.*Keel Test' || fail "memory A lacks the name: $stored"
  send "set 5 0.1"
  wait_for '^param 5 0.1 '
  click 333 285
  wait_for "^param 5 $kept " $((kept_count + 1))
  echo "memory A: stored and recalled Compression $kept"

  # A click without movement on a knob at a value off its grid changes nothing and sends
  # nothing.
  send "set 4 0.37"
  wait_for '^param 4 0.37 '
  n=$(automates_of 4)
  move 85 200
  sleep 0.2
  xdotool mousedown 1
  wait_for "^host: beginEdit index 4$"
  sleep 0.3
  xdotool mouseup 1
  wait_for "^host: endEdit index 4$"
  send params
  [ "$(automates_of 4)" = "$n" ] || fail "a click without movement sent Time to the host"
  [ "$(last_param 4)" = 0.37 ] || fail "a click without movement moved Time to $(last_param 4)"

  # The wheel over the rocker steps nothing and sends nothing.
  send program
  shown=$(grep -E '^program ' "$log" | tail -n 1)
  move 284 292
  sleep 0.2
  xdotool click 4 click 5 click 4
  sleep 0.5
  send program
  [ "$(grep -E '^program ' "$log" | tail -n 1)" = "$shown" ] || fail "the wheel over the rocker changed the program"

  # A program named "-" is a menu entry like any other: the last entry is program 32 and
  # ten steps down from the top is program 9.
  click 194 292
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 '-'
  xdotool key Return
  sleep 0.5
  send program
  grep -qx 'program -' "$log" || fail "renaming to - did not reach the program"
  # The last entry is program 32, one step up from the top.
  click 259 292
  sleep 0.8
  xdotool key Up
  sleep 0.05
  xdotool key Return
  sleep 0.5
  send program
  grep -qx 'program Bus Comp 3' "$log" || fail "with a program named -, the last entry did not recall program 32: $(grep -E '^program ' "$log" | tail -n 1)"
  click 259 292
  sleep 0.8
  for step in 1 2 3 4 5 6 7 8 9 10; do xdotool key Down; sleep 0.05; done
  xdotool key Return
  sleep 0.5
  send program
  grep -qx 'program FastLim' "$log" || fail "with a program named -, the menu did not recall FastLim: $(grep -E '^program ' "$log" | tail -n 1)"

  # Closing the editor while a name is being typed keeps the name.
  click 194 292
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 'Kept On Close'
  send close
  send program
  grep -qx 'program Kept On Close' "$log" || fail "closing the editor threw the typed name away"
  send open
  wait_for '^opened 2'
  send origin
  locate_window
  sleep 1

  # About screen: a click on the title shows it, a click on the picture hides it.
  click 200 34
  sleep 0.6
  send "screenshot $work/about.png"
  click 200 150
  sleep 0.6
  send "screenshot $work/after.png"
  shown=$(differing_pixels "$work/about.png" "$work/after.png" 400x140+0+130)
  [ "$shown" -gt 10000 ] || fail "the about picture changed only $shown pixels"
  title=$(differing_pixels "$work/start.png" "$work/after.png" 400x20+0+0)
  [ "$title" = 0 ] || fail "the title strip differs by $title pixels after the about screen"

  # Nothing reached the host for an index that is no parameter.
  stray=$(grep -E '^host: [a-zA-Z]+ index (1[2-9]|[2-9][0-9]|[0-9]{3,})( |$)' "$log" | head -n 3)
  [ -z "$stray" ] || fail "the host heard of controls that are no parameters: $stray"

  # The user closes the host's window: the host closes the editor and ends.
  xdotool key alt+F4
  wait_for '^window-closed'
  wait_for '^finished'
  wait "$app_pid" || fail "the host failed"
  app_pid=""

  if [ -f "$golden" ]; then
    fresh_picture "$work/fresh.png"
    off=$(differing_pixels "$work/fresh.png" "$golden")
    [ "$off" = 0 ] || fail "the window under Wine differs from the headless picture $golden in $off pixels"
    echo "the window under Wine is the headless picture, pixel for pixel"
    readme_picture="$here/../../docs/editor.png"
    if [ -f "$readme_picture" ] && [ "$(differing_pixels "$work/fresh.png" "$readme_picture")" != 0 ]; then
      echo "note: docs/editor.png shows older artwork; refresh it with the editor_screenshot target"
    fi
  else
    echo "no headless picture at '$golden': comparison skipped"
  fi
  echo PASS
  ;;
zoom)
  goldens=$(dirname "$golden")
  set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wineserver -w
  }
  for case in "96 400 309 100" "144 600 464 150" "192 800 618 200"; do
    read -r dpi w h level <<<"$case"
    set_dpi "$dpi"
    fresh_picture "$work/fresh$level.png"
    grep -qx "size $w $h" "$log" || fail "at $dpi DPI: $(grep '^size' "$log")"
    [ -f "$goldens/editor_$level.png" ] || fail "no $goldens/editor_$level.png"
    off=$(differing_pixels "$work/fresh$level.png" "$goldens/editor_$level.png")
    [ "$off" = 0 ] || fail "at $dpi DPI the window differs from the headless picture at $level % in $off pixels"
    echo "LogPixels $dpi: $w x $h, the headless picture at $level %, pixel for pixel"
    : >"$log"
  done
  # Real input at 200 %.
  : >"$commands"
  start_host --print-params --print-callbacks --signal silence
  wait_for '^opened 1'
  locate_window
  sleep 1
  # A drag of 100 pixels at 200 % is 50 in the editor's units: Compression 0.5 -> 0.7.
  move 400 400
  sleep 0.1
  xdotool mousedown 1
  for y in 390 380 360 340 320 300; do move 400 $y; sleep 0.08; done
  sleep 0.3
  xdotool mouseup 1
  wait_for '^host: endEdit index 5'
  sleep 0.3
  send params
  float_near "$(last_param 5)" 0.7 0.001 || fail "a 100 pixel drag at 200 % took Compression to $(last_param 5)"
  # A rename in the system's field, which sits on the name field's pixels.
  click 388 584
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 'Wide Keel'
  xdotool key Return
  sleep 0.5
  send program
  grep -qx 'program Wide Keel' "$log" || fail "renaming at 200 % did not reach the program"
  # The zoom menu (the system's): a right click, three steps down is 150 %.
  move 60 60
  sleep 0.1
  xdotool click 3
  sleep 0.8
  for step in 1 2 3; do xdotool key Down; sleep 0.05; done
  xdotool key Return
  wait_for '^resized 600 464$'
  sleep 1
  send "screenshot $work/after.png"
  [ "$(identify -format '%w %h' "$work/after.png")" = "600 464" ] || fail "after the menu the window is $(identify -format '%w %h' "$work/after.png")"
  echo quit >>"$commands"
  wait_for '^finished'
  wait "$app_pid"
  app_pid=""
  stored=$(wine reg query 'HKLM\SOFTWARE\Quillfen\ZRKMK1\Preferences' /v EditorZoom 2>/dev/null | tr -d '\r')
  echo "$stored" | grep -q 'EditorZoom' || fail "no EditorZoom beside the meter settings: $stored"
  # A new instance opens at the stored level whatever the display says; a host that cannot
  # resize keeps its window, Shift+F10 opens the menu, and the level comes with the next opening.
  : >"$log"
  : >"$commands"
  start_host --size-window none --signal silence
  wait_for '^opened 1'
  grep -qx 'size 600 464' "$log" || fail "a new instance did not take the stored 150 %: $(grep '^size' "$log")"
  locate_window
  click 40 40
  sleep 0.3
  xdotool key shift+F10
  sleep 0.8
  for step in 1 2 3 4 5; do xdotool key Down; sleep 0.05; done
  xdotool key Return
  sleep 1
  [ "$(count_of '^resize')" = 0 ] || fail "a host without sizeWindow was asked to resize"
  echo quit >>"$commands"
  wait_for '^finished'
  wait "$app_pid"
  app_pid=""
  : >"$log"
  : >"$commands"
  start_host --size-window refuse --signal silence
  wait_for '^opened 1'
  grep -qx 'size 800 618' "$log" || fail "the next opening did not take 200 %: $(grep '^size' "$log")"
  echo quit >>"$commands"
  wait_for '^finished'
  wait "$app_pid"
  app_pid=""
  echo PASS
  ;;
screenshot)
  fresh_picture "$work/fresh.png"
  cp "$work/fresh.png" "$golden"
  echo "wrote $golden"
  ;;
cycles)
  start_host --cycles 1000 --idles 2 --count-gui-objects
  # 1000 cycles take about 20 s on an idle machine and several times that on a loaded one.
  wait_for '^finished' 1 250
  wait "$app_pid" || fail "the host failed"
  app_pid=""
  read -r _ _ gdi10 user10 _ memory10 < <(grep -E '^gui-objects 10 ' "$log")
  read -r _ _ gdi user _ memory < <(grep -E '^gui-objects 1000 ' "$log")
  left=$(grep -E '^gui-objects ' "$log" | awk '$5 != 0' | head -n 1)
  echo "after 10 and 1000 openings: GDI objects $gdi10 -> $gdi, USER objects $user10 -> $user (-1: Wine does" \
    "not count them), private memory $memory10 -> $memory KiB"
  [ -z "$left" ] || fail "windows left in the host's window after a close: $left"
  [ "$gdi" = "$gdi10" ] && [ "$user" = "$user10" ] || fail "the object counts grew"
  [ "$memory" -ge 0 ] && [ $((memory - memory10)) -lt 2048 ] || fail "private memory grew by $((memory - memory10)) KiB"
  echo PASS
  ;;
automation)
  start_host --cycles 300 --idles 3 --automate-from-audio
  wait_for '^finished' 1 250
  wait "$app_pid" || fail "the host failed"
  app_pid=""
  [ "$(count_of '^closed ')" = 300 ] || fail "not every opening closed"
  echo PASS
  ;;
log)
  expected="$work/expected.txt"
  printf 'size 200 120\nopened 1\n' >"$expected"
  for step in $(seq 0 39); do
    value=$(awk -v s="$step" 'BEGIN { printf "%.3g", s / 40 }')
    echo "set 0 $value" >>"$commands"
    printf 'host: beginEdit index 0\nhost: automate index 0 value %s\nhost: endEdit index 0\n' "$value" >>"$expected"
    printf 'host: updateDisplay\ndone set 0 %s\n' "$value" >>"$expected"
  done
  echo quit >>"$commands"
  printf 'closed 1\nfinished\n' >>"$expected"
  start_host --print-callbacks
  wait_for '^finished'
  wait "$app_pid" || fail "the host failed"
  app_pid=""
  grep -v '^window ' "$log" | diff "$expected" - || fail "the log lost, tore or reordered lines"
  echo "$(wc -l <"$log") lines, every one whole and in order"
  echo PASS
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
