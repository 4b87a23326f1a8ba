#!/usr/bin/env bash
# The Linux plug-in's editor in our host's X11 window, on an Xvfb display of the test's own.
#
# Usage: editor-x11-test.sh MODE MKHOST PLUGIN.so [PICTURE.png...]
#   session     real input (xdotool): a drag with Shift from its middle on, the wheel,
#               Ctrl+click, the Process switch, the program menu, renaming, preset save
#               and load through the file chooser, a refused file's error box, memory A,
#               the about screen
#   chooser     the file chooser the toolkit draws when neither zenity nor kdialog is
#               installed: save, load, a cancelled load
#   pixels      a fresh editor's window equals each PICTURE (the headless rendering, the
#               Windows window's picture), pixel for pixel
#   cycles      1000 openings and closings: the X server's resources of the plug-in's
#               client stable, none left after a close (a leak checker sees the rest)
#   automation  openings and closings while the audio thread automates parameters
#   screenshot  writes a fresh editor's picture to PICTURE (the README's picture)
#   zoom        the level follows Xft.dpi (96 and 192, set with xrdb): at 192 the window is
#               800 x 618 and equals the headless picture at 200 % (PICTURE's folder holds
#               editor_200.png); real input at 200 %: a drag, a rename, a pick from the zoom
#               menu (the host resizes its window); the choice kept by a new instance; a
#               host that cannot resize
set -u
mode=$1
host=$(realpath "$2")
plugin=$(realpath "$3")
shift 3
pictures=()
for picture in "$@"; do pictures+=("$(realpath -m "$picture")"); done
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11-gui-session.sh"
x11_gui_session 1280x1024 xdotool xprop zenity import compare convert xrdb
fail() {
  echo "FAIL: $*"
  [ -n "${MK_KEEP_PICTURES:-}" ] && import -window root "$MK_KEEP_PICTURES/failed.png" 2>/dev/null
  echo "--- host log"; tail -n 60 "$work/log.txt" 2>/dev/null
  exit 1
}

cd "$work"
log="$work/log.txt"
commands="$work/commands.txt"
: >"$commands"
: >"$log"

# Starts the host with the given edit options; every line goes to the log.
start_host() {
  "$host" edit "$plugin" --commands "$commands" "$@" >>"$log" 2>&1 &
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
    kill -0 "$app_pid" 2>/dev/null || { [ "$(count_of "$pattern")" -ge "$count" ] && return 0; fail "the host ended"; }
    sleep 0.1
  done
  fail "timed out waiting for /$pattern/ x$count"
}
send() {
  local before
  before=$(grep -cxF "done $1" "$log" 2>/dev/null)
  before=${before:-0}
  echo "$1" >>"$commands"
  wait_for "^done $(printf '%s' "$1" | sed 's/[].[*^$]/\\&/g')\$" $((before + 1))
}
finish_host() {
  echo quit >>"$commands"
  wait_for '^finished'
  wait "$app_pid" || fail "the host failed"
  app_pid=""
}
differing_pixels() {
  if [ -n "${3:-}" ]; then
    convert "$1" -crop "$3" +repage "$work/a.png"
    convert "$2" -crop "$3" +repage "$work/b.png"
    set -- "$work/a.png" "$work/b.png"
  fi
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
last_param() { grep -E "^param $1 " "$log" | tail -n 1 | cut -d' ' -f3; }
automates_of() { count_of "^host: automate index $1 "; }
float_gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
float_near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
gain_change() {
  send levels
  grep -E '^levels ' "$log" | tail -n 1 | awk '{print $7}'
}
# The editor's origin on the screen (the host's window has no frame without a window manager).
locate_window() {
  wait_for '^window '
  read -r _ ox oy < <(grep -E '^window ' "$log" | tail -n 1)
}
move() { xdotool mousemove $((ox + $1)) $((oy + $2)); }
click() {
  move "$1" "$2"
  sleep 0.1
  xdotool click 1
}
# Waits for a visible window of this exact title and gives it the keyboard (no window
# manager does).
await_window() {
  local i id
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      sleep 0.4
      xdotool windowfocus "$id" 2>/dev/null
      sleep 0.2
      window_id=$id
      return 0
    fi
    sleep 0.1
  done
  fail "no window '$1'"
}
# One drag step: moves to (x, y) of the editor and waits for the automation it causes.
drag_step() {
  local n
  n=$(automates_of 5)
  move "$1" "$2"
  wait_for "^host: automate index 5 " $((n + 1))
}
# A fresh editor (factory settings, silence, mouse away) photographed by the host.
fresh_picture() {
  start_host --signal silence
  wait_for '^opened 1'
  xdotool mousemove 1270 1010
  sleep 0.5
  send "screenshot $1"
  grep -qE "^screenshot $1\$" "$log" || fail "no screenshot"
  finish_host
}

case "$mode" in
session)
  start_host --print-params --print-callbacks --print-levels
  wait_for '^opened 1'
  locate_window
  sleep 0.5
  send "screenshot $work/start.png"

  # Compression: a drag upwards; from its middle on with Shift, four times finer.
  before=$(gain_change)
  start=$(last_param 5)
  start=${start:-0.5}
  move 200 200
  sleep 0.1
  n=$(count_of '^host: beginEdit index 5$')
  xdotool mousedown 1
  wait_for '^host: beginEdit index 5$' $((n + 1))
  for step in 1 2 3 4; do drag_step 200 $((200 - 8 * step)); done
  middle=$(grep -E '^host: automate index 5 ' "$log" | tail -n 1 | awk '{print $6}')
  xdotool keydown shift
  for step in 1 2 3 4; do drag_step 200 $((168 - 32 * step)); done
  n=$(count_of '^host: endEdit index 5$')
  xdotool mouseup 1
  xdotool keyup shift
  wait_for '^host: endEdit index 5$' $((n + 1))
  wait_for '^param 5 '
  compression=$(last_param 5)
  coarse=$(awk -v a="$middle" -v b="$start" 'BEGIN { print a - b }')
  fine=$(awk -v a="$compression" -v b="$middle" 'BEGIN { print a - b }')
  echo "drag: Compression $start -> $middle over 32 pixels, -> $compression over 128 pixels with Shift"
  float_gt "$coarse" 0.08 || fail "the drag moved Compression by $coarse only"
  float_gt "$fine" 0.05 && float_gt "$(awk -v c="$coarse" 'BEGIN { print c * 1.6 }')" "$fine" ||
    fail "with Shift, 4x the distance moved the value by $fine against $coarse without"
  sleep 1.5
  after=$(gain_change)
  float_gt "$before" "$(awk -v a="$after" 'BEGIN { print a + 1.0 }')" ||
    fail "gain change $before dB before the drag, $after dB after"

  # Ctrl+click: back to the default; the wheel over Output: one notch up.
  move 200 200
  sleep 0.1
  n=$(automates_of 5)
  xdotool keydown ctrl click 1 keyup ctrl
  wait_for "^host: automate index 5 " $((n + 1))
  wait_for "^param 5 $start " 
  output=$(last_param 6)
  move 315 200
  sleep 0.1
  xdotool click 4
  wait_for "^param 6 $(awk -v v="${output:-0}" 'BEGIN { printf "%g", v + 0.1 }') "

  # Process: the right third of the switch is Off, a clean pass-through.
  click 350 85
  wait_for '^param 0 0 Off'
  sleep 1.5
  off=$(gain_change)
  float_near "$off" 0 0.3 || fail "Off still changes the gain by $off dB"

  # The program menu, with the keyboard: six steps down is program 5.
  click 259 292
  sleep 0.6
  for step in 1 2 3 4 5 6; do xdotool key Down; sleep 0.05; done
  xdotool key Return
  wait_for '^param 6 0.15 '
  send program
  grep -qx 'program CompressMed2' "$log" || fail "menu choice did not recall CompressMed2"
  # ... and with the mouse: the third row (under the separator) is program 1.
  n=$(count_of '^param 6 0 ')
  click 259 292
  sleep 0.6
  import -window root -crop 560x380+$((ox - 10))+$((oy + 260)) +repage "$work/menu.png"
  move 300 318
  sleep 0.1
  move 300 337
  sleep 0.2
  xdotool click 1
  wait_for '^param 6 0 ' $((n + 1))
  send program
  grep -qx 'program Default' "$log" || fail "a click on the menu's third row did not recall Default"

  # The name field: select all, type, Return commits; Escape cancels.
  click 194 292
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 'Keel Test'
  xdotool key Return
  sleep 0.3
  send program
  grep -qx 'program Keel Test' "$log" || fail "renaming did not reach the program"
  click 194 292
  sleep 0.3
  xdotool type --delay 20 'gone'
  xdotool key Escape
  sleep 0.3
  send program
  [ "$(grep -E '^program ' "$log" | tail -n 1)" = 'program Keel Test' ] || fail "Escape did not cancel the edit"

  # Save the preset through the file chooser, change a value, load the preset back.
  click 61 285
  await_window 'Save preset as...'
  xdotool type --delay 10 keeltest
  sleep 0.3
  xdotool key Return
  for i in $(seq 1 50); do [ -f "$work/keeltest.zrk" ] && break; sleep 0.1; done
  [ "$(stat -c %s "$work/keeltest.zrk" 2>/dev/null)" = 77 ] || fail "no 77-byte keeltest.zrk"
  kept=$(last_param 6)
  send "set 6 0.5"
  wait_for '^param 6 0.5 '
  click 125 285
  await_window 'Select preset to load...'
  xdotool type --delay 10 keeltest.zrk
  sleep 0.3
  xdotool key Return
  wait_for "^param 6 $kept " 2
  send program
  [ "$(grep -cx 'program Keel Test' "$log")" -ge 3 ] || fail "loading the preset lost its name"

  # A file that is no preset: the error box, over the host's window and owned by it.
  printf 'not a preset' >"$work/broken.zrk"
  click 125 285
  await_window 'Select preset to load...'
  xdotool type --delay 10 broken.zrk
  sleep 0.3
  xdotool key Return
  await_window 'Error...'
  owner=$(xprop -id "$window_id" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
  host_window=$(xdotool search --name '^ZRK mossKeel$' 2>/dev/null | head -n 1)
  [ -n "$owner" ] && [ "$((owner))" = "$host_window" ] || fail "the error box belongs to '$owner', not to $host_window"
  import -window root "$work/error.png"
  xdotool key Return
  for i in $(seq 1 30); do xdotool search --onlyvisible --name '^Error\.\.\.$' >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool search --onlyvisible --name '^Error\.\.\.$' >/dev/null 2>&1 && fail "Return did not close the error box"

  # Memory A: store, see it in the settings, change Compression, recall.
  kept=$(last_param 5)
  kept_count=$(count_of "^param 5 $kept ")
  click 308 285
  sleep 0.5
  # The settings file holds each value's bytes in hex: the name is "Keel Test\0".
  grep -qs '4b65656c205465737400.name' "$XDG_CONFIG_HOME/Quillfen/ZRKMK1/MemoA.conf" ||
    fail "memory A does not hold the name: $(cat "$XDG_CONFIG_HOME/Quillfen/ZRKMK1/MemoA.conf" 2>&1)"
  send "set 5 0.1"
  wait_for '^param 5 0.1 '
  click 333 285
  wait_for "^param 5 $kept " $((kept_count + 1))
  echo "memory A: stored and recalled Compression $kept"

  # About screen: a click on the title shows it, a click on the picture hides it.
  click 200 34
  sleep 0.5
  send "screenshot $work/about.png"
  click 200 150
  sleep 0.5
  send "screenshot $work/after.png"
  shown=$(differing_pixels "$work/about.png" "$work/after.png" 400x140+0+130)
  [ "$shown" -gt 10000 ] || fail "the about picture changed only $shown pixels"
  title=$(differing_pixels "$work/start.png" "$work/after.png" 400x20+0+0)
  [ "$title" = 0 ] || fail "the title strip differs by $title pixels after the about screen"

  # Closing the editor while a name is typed keeps the name.
  click 194 292
  sleep 0.3
  xdotool key End
  xdotool type --delay 20 ' 2'
  sleep 0.2
  send close
  send open
  send program
  [ "$(grep -E '^program ' "$log" | tail -n 1)" = 'program Keel Test 2' ] || fail "closing while typing lost the name"

  finish_host
  # The pictures of the menu and the error box, for a look by hand (MK_KEEP_PICTURES=DIR).
  [ -n "${MK_KEEP_PICTURES:-}" ] && cp "$work/menu.png" "$work/error.png" "$MK_KEEP_PICTURES/"
  echo PASS
  ;;
chooser)
  # No chooser program on the plug-in's PATH.
  PATH=/nonexistent "$host" edit "$plugin" --commands "$commands" --print-params >>"$log" 2>&1 &
  app_pid=$!
  wait_for '^opened 1'
  locate_window
  kept=$(last_param 6)
  click 61 285
  await_window 'Save preset as...'
  xdotool type --delay 10 drawn
  sleep 0.2
  xdotool key Return
  for i in $(seq 1 50); do [ -f "$work/drawn.zrk" ] && break; sleep 0.1; done
  [ "$(stat -c %s "$work/drawn.zrk" 2>/dev/null)" = 77 ] || fail "no 77-byte drawn.zrk"
  send "set 6 0.5"
  wait_for '^param 6 0.5 '
  # A cancelled load changes nothing.
  click 125 285
  await_window 'Select preset to load...'
  xdotool key Escape
  sleep 0.5
  send params
  [ "$(last_param 6)" = 0.5 ] || fail "a cancelled load changed Output"
  # The file list: Down picks the first file, Return loads it.
  click 125 285
  await_window 'Select preset to load...'
  xdotool key Down
  sleep 0.2
  xdotool key Return
  wait_for "^param 6 ${kept:-0} " 
  finish_host
  echo PASS
  ;;
zoom)
  # A client that stays connected: the server would drop the resources with its last client.
  xprop -root -spy RESOURCE_MANAGER >/dev/null 2>&1 &
  # Xft.dpi 96: 100 %.
  echo 'Xft.dpi: 96' | xrdb -merge
  start_host --signal silence
  wait_for '^opened 1'
  grep -qx 'size 400 309' "$log" || fail "at 96 DPI: $(grep '^size' "$log")"
  finish_host
  # Xft.dpi 192: 200 %, the headless picture of that level.
  : >"$log"
  : >"$commands"
  echo 'Xft.dpi: 192' | xrdb -merge
  start_host --print-params --print-callbacks --signal silence
  wait_for '^opened 1'
  grep -qx 'size 800 618' "$log" || fail "at 192 DPI: $(grep '^size' "$log")"
  locate_window
  xdotool mousemove 1270 1010
  sleep 0.5
  send "screenshot $work/zoom200.png"
  golden="$(dirname "${pictures[0]}")/editor_200.png"
  off=$(differing_pixels "$work/zoom200.png" "$golden")
  [ "$off" = 0 ] || fail "the X11 window at 200 % differs from $golden in $off pixels"
  echo "the X11 window at 192 DPI is the headless picture at 200 %, pixel for pixel"
  # A drag of 100 pixels at 200 % is 50 in the editor's units: Compression 0.5 -> 0.7.
  move 400 400
  sleep 0.1
  xdotool mousedown 1
  for y in 390 380 360 340 320 300; do move 400 $y; sleep 0.06; done
  sleep 0.2
  xdotool mouseup 1
  wait_for '^host: endEdit index 5'
  sleep 0.3
  send params
  float_near "$(last_param 5)" 0.7 0.001 || fail "a 100 pixel drag at 200 % took Compression to $(last_param 5)"
  # A rename in the name field (194, 292 in the editor's units).
  click 388 584
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 'Wide Keel'
  xdotool key Return
  sleep 0.3
  send program
  grep -qx 'program Wide Keel' "$log" || fail "renaming at 200 % did not reach the program"
  # The zoom menu: a right click, the drawn menu's rows 36 pixels high; row 2 is 150 %.
  move 60 60
  sleep 0.1
  xdotool click 3
  sleep 0.6
  import -window root -crop 300x300+$((ox + 50))+$((oy + 50)) +repage "$work/zoom-menu.png"
  move 120 $((60 + 1 + 2 * 36 + 18))
  sleep 0.2
  xdotool click 1
  wait_for '^resized 600 464$'
  sleep 0.5
  send "screenshot $work/zoom150.png"
  golden150="$(dirname "${pictures[0]}")/editor_150.png"
  # The picture at 150 % after the live change, but with the moved knob and the new name:
  # only its size is compared.
  [ "$(identify -format '%w %h' "$work/zoom150.png")" = "600 464" ] || fail "after the menu the window is $(identify -format '%w %h' "$work/zoom150.png")"
  [ -f "$golden150" ] || fail "no $golden150"
  finish_host
  [ -n "${MK_KEEP_PICTURES:-}" ] && cp "$work/zoom-menu.png" "$work/zoom200.png" "$MK_KEEP_PICTURES/"
  # A new instance opens at the stored choice, whatever the display says; a host that cannot
  # resize keeps the size, and the level comes with the next opening.
  : >"$log"
  : >"$commands"
  start_host --size-window none
  wait_for '^opened 1'
  grep -qx 'size 600 464' "$log" || fail "a new instance did not take the stored 150 %: $(grep '^size' "$log")"
  locate_window
  move 60 60
  sleep 0.1
  xdotool click 3
  sleep 0.6
  move 120 $((60 + 1 + 4 * 27 + 13))
  sleep 0.2
  xdotool click 1
  sleep 0.5
  [ "$(count_of '^resize')" = 0 ] || fail "a host without sizeWindow was asked to resize"
  finish_host
  : >"$log"
  : >"$commands"
  start_host --size-window refuse
  wait_for '^opened 1'
  grep -qx 'size 800 618' "$log" || fail "the next opening did not take 200 %: $(grep '^size' "$log")"
  finish_host
  echo PASS
  ;;
pixels)
  fresh_picture "$work/fresh.png"
  for picture in "${pictures[@]}"; do
    [ -f "$picture" ] || { echo "no picture at $picture: skipped"; continue; }
    off=$(differing_pixels "$work/fresh.png" "$picture")
    [ "$off" = 0 ] || fail "the X11 window differs from $picture in $off pixels"
    echo "the X11 window equals $picture, pixel for pixel"
  done
  echo PASS
  ;;
screenshot)
  fresh_picture "$work/fresh.png"
  cp "$work/fresh.png" "${pictures[0]}"
  echo "wrote ${pictures[0]}"
  ;;
cycles)
  start_host --cycles 1000 --idles 2 --count-gui-objects
  # 1000 cycles take seconds on an idle machine, many times that under a sanitizer on a loaded one.
  wait_for '^finished' 1 250
  wait "$app_pid" || fail "the host failed"
  app_pid=""
  # gui-objects[-open] N RESOURCES CLIENTS CHILDREN MEMORY: the X resources and clients
  # other than the host's own and the server's, while the Nth opening is open and after its
  # close, the windows in the host's window, the host's anonymous memory.
  read -r _ _ open10 _ _ _ < <(grep -E '^gui-objects-open 10 ' "$log")
  read -r _ _ open1000 _ _ _ < <(grep -E '^gui-objects-open 1000 ' "$log")
  read -r _ _ _ _ _ memory10 < <(grep -E '^gui-objects 10 ' "$log")
  read -r _ _ res clients _ memory < <(grep -E '^gui-objects 1000 ' "$log")
  left=$(grep -E '^gui-objects ' "$log" | awk '$3 != 0 || $4 != 0 || $5 != 0' | head -n 1)
  range=$(grep -E '^gui-objects-open ' "$log" | awk 'NR == 1 { lo = hi = $3 } $3 < lo { lo = $3 } $3 > hi { hi = $3 }
    END { print lo " " hi }')
  echo "X resources of the plug-in's client while open: $open10 at the 10th opening, $open1000 at the 1000th" \
    "(range $range); after every close: none left (last: $res resources, $clients clients);" \
    "host memory $memory10 -> $memory KiB"
  [ -z "$left" ] || fail "something outlived a close: $left"
  [ "$open10" = "$open1000" ] && [ "${range% *}" = "${range#* }" ] || fail "the open editor's X resources changed: $range"
  if [ -n "${MK_SANITIZED:-}" ]; then
    echo "memory not compared: the sanitizer build keeps freed memory in quarantine (its leak checker runs)"
  else
    [ $((memory - memory10)) -lt 2048 ] || fail "memory grew by $((memory - memory10)) KiB"
  fi
  echo PASS
  ;;
automation)
  # Under ThreadSanitizer (ten times slower) 100 openings keep the stage short on small machines.
  cycles=300
  [ -n "${TSAN_OPTIONS:-}" ] && cycles=100
  start_host --cycles $cycles --idles 3 --automate-from-audio
  wait_for '^finished' 1 250
  wait "$app_pid" || fail "the host failed"
  app_pid=""
  [ "$(count_of '^closed ')" = $cycles ] || fail "not every opening closed"
  echo PASS
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
