#!/usr/bin/env bash
# The Linux plug-in's editor in our host's X11 window, on an Xvfb display of the test's own:
# the editor scenario (editor-scenario.sh) with X11's facts, and what only X11 has.
#
# Usage: editor-x11-test.sh MODE MKHOST PLUGIN.so [PICTURE.png...]
#   session     the editor scenario (drag with Shift from its middle on, Ctrl+click, the
#               wheel, the Process switch, the program menu by keys and by mouse, renaming,
#               preset save and load through zenity, a refused file's error box owned by the
#               host's window, memory A in the settings, a click without movement, the wheel
#               over the rocker, a program named "-", closing while typing, the about screen)
#   chooser     the file chooser the toolkit draws when neither zenity nor kdialog is
#               installed: save, load, a cancelled load
#   pixels      a fresh editor's window equals each PICTURE (the headless rendering, the
#               Windows window's picture), pixel for pixel
#   cycles      1000 openings and closings: the X server's resources of the plug-in's
#               client stable, none left after a close (a leak checker sees the rest)
#   automation  openings and closings while the audio thread automates parameters
#   screenshot  writes a fresh editor's picture to PICTURE (the README's picture)
#   zoom        the level follows Xft.dpi (96 and 192, set with xrdb) and GDK_SCALE: at 192 the window is
#               800 x 618 and equals the headless picture at 200 % (PICTURE's folder holds
#               editor_200.png); real input at 200 %: a drag, a rename, the error box's
#               size, a pick from the zoom menu (the host resizes its window); the choice
#               kept by a new instance; a host that cannot resize; the drawn file chooser
#               at 200 %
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
source "$here/editor-scenario.sh"

cd "$work"
log="$work/log.txt"
commands="$work/commands.txt"
: >"$commands"
: >"$log"
settle=0.5
picture_wait=0.5
menu_wait=0.6
field_wait=0.3
menu_row_y=337

# Starts the host with the given edit options; every line goes to the log.
start_host() {
  "$host" edit "$plugin" --commands "$commands" "$@" >>"$log" 2>&1 &
  app_pid=$!
}
# The editor's origin on the screen (the host's window has no frame without a window manager).
locate_window() {
  wait_for '^window '
  read -r _ ox oy < <(grep -E '^window ' "$log" | tail -n 1)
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
# The settings live in the test's own folder, which starts empty.
memory_a_forget() { :; }
memory_a_check() {
  local hex
  # The settings file holds each value's bytes in hex: the name with its closing zero.
  hex=$(printf '%s' "$1" | od -An -tx1 | tr -d ' \n')00
  grep -qs "$hex.name" "$XDG_CONFIG_HOME/Quillfen/ZRKMK1/MemoA.conf" ||
    fail "memory A does not hold the name: $(cat "$XDG_CONFIG_HOME/Quillfen/ZRKMK1/MemoA.conf" 2>&1)"
}
# The error box is a popup of the toolkit's own: it belongs to the host's window.
error_box_check() {
  local owner host_window
  owner=$(xprop -id "$window_id" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
  host_window=$(xdotool search --name '^ZRK mossKeel$' 2>/dev/null | head -n 1)
  [ -n "$owner" ] && [ "$((owner))" = "$host_window" ] || fail "the error box belongs to '$owner', not to $host_window"
}
# The zoom menu is the toolkit's: a right click; its rows are 18 units high, from one pixel
# below the click (the first time, its picture is kept).
open_zoom_menu() {
  move 60 60
  sleep 0.1
  xdotool click 3
  sleep "$menu_wait"
  [ -f "$work/zoom-menu.png" ] || import -window root -crop 300x300+$((ox + 50))+$((oy + 50)) +repage "$work/zoom-menu.png"
}
choose_zoom_row() {
  local row_height=$((18 * $2 / 100))
  move 120 $((60 + 1 + $1 * row_height + row_height / 2))
  sleep 0.2
  xdotool click 1
}
zoom_choice_check() { :; }
# The error box of a file that is no preset grows with the editor (about 250 pixels wide at 100 %).
zoom_error_box_check() {
  local box_width i
  printf 'not a preset' >"$work/broken.zrk"
  click 250 570
  await_window 'Select preset to load...'
  xdotool type --delay 10 broken.zrk
  sleep 0.3
  xdotool key Return
  await_window 'Error...'
  box_width=$(xdotool getwindowgeometry --shell "$window_id" | sed -n 's/^WIDTH=//p')
  [ "${box_width:-0}" -ge 440 ] || fail "the error box at 200 % is ${box_width:-?} pixels wide"
  xdotool key Return
  for i in $(seq 1 30); do xdotool search --onlyvisible --name '^Error\.\.\.$' >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool windowfocus "$(xdotool search --name '^ZRK mossKeel$' | head -n 1)" 2>/dev/null
  sleep 0.3
}
# Without a window manager there is nothing to close the window with: the host is told.
close_host_window() { finish_host; }

case "$mode" in
session)
  scenario_session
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
  # GDK_SCALE, where set, is the whole factor of every window: 2 is 200 % at Xft.dpi 96.
  : >"$log"
  : >"$commands"
  GDK_SCALE=2 start_host --signal silence
  wait_for '^opened 1'
  grep -qx 'size 800 618' "$log" || fail "with GDK_SCALE=2: $(grep '^size' "$log")"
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
  zoom_steps_at_200
  golden150="$(dirname "${pictures[0]}")/editor_150.png"
  [ -f "$golden150" ] || fail "no $golden150"
  [ -n "${MK_KEEP_PICTURES:-}" ] && cp "$work/zoom-menu.png" "$work/zoom200.png" "$MK_KEEP_PICTURES/"
  zoom_stored_and_refused
  # The file chooser the toolkit draws (no chooser program on the PATH) at 200 %: twice its
  # 520 x 360, and a name typed into it saves the preset.
  : >"$log"
  : >"$commands"
  PATH=/nonexistent "$host" edit "$plugin" --commands "$commands" >>"$log" 2>&1 &
  app_pid=$!
  wait_for '^opened 1'
  locate_window
  click 122 570
  await_window 'Save preset as...'
  chooser_width=$(xdotool getwindowgeometry --shell "$window_id" | sed -n 's/^WIDTH=//p')
  [ "${chooser_width:-0}" = 1040 ] || fail "the drawn chooser at 200 % is ${chooser_width:-?} pixels wide"
  [ -n "${MK_KEEP_PICTURES:-}" ] && import -window root "$MK_KEEP_PICTURES/zoom-chooser.png"
  xdotool type --delay 10 zoomed
  sleep 0.2
  xdotool key Return
  for i in $(seq 1 50); do [ -f "$work/zoomed.zrk" ] && break; sleep 0.1; done
  [ -f "$work/zoomed.zrk" ] || fail "the drawn chooser at 200 % saved no zoomed.zrk"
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
  scenario_automation $cycles
  echo PASS
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
