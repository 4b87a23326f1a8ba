#!/usr/bin/env bash
# The real DLL's editor in our host's window under Wine, played with real mouse and
# keyboard input (xdotool) in a display and Wine desktop of its own: the editor scenario
# (editor-scenario.sh) with Wine's facts.
#
# Usage: editor-wine-test.sh MODE MKHOST.exe PLUGIN.dll [PICTURE.png]
#   session     the editor scenario (drag with Shift from its middle on, Ctrl+click, the
#               wheel, the Process switch, the program menu, renaming, preset save and load
#               through the system's dialogs, a refused file's error box, memory A in the
#               registry, a click without movement, the wheel over the rocker, a program
#               named "-", closing while typing, the about screen); then a fresh editor's
#               picture compared with PICTURE.png, the native build's headless rendering
#               (skipped when there is none)
#   names       a 30-character name typed in the system's field: the field and a preset
#               saved through the dialog hold its first 24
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
wine_gui_session 1280x1024 compare convert import identify
if [ "$mode" = zoom ]; then
  # The display settings and the stored level are the prefix's: a prefix of this test's own.
  export MK_WINEPREFIX="$work/prefix" WINEPREFIX="$work/prefix"
  bash "$here/../../scripts/wine-run.sh" --setup || exit 1
  trap 'wineserver -k 2>/dev/null; wine_gui_session_end' EXIT
fi
source "$here/editor-scenario.sh"

cd "$work"
log="$work/log.txt"
commands="$work/commands.txt"
: >"$commands"
settle=1
picture_wait=1.5
menu_wait=0.8
field_wait=0.5

# Starts the host in a Wine desktop of its own with the given edit options.
start_host() {
  wine explorer "/desktop=mkedit$$,1280x1024" "$host" edit "Z:$plugin" --log log.txt --commands commands.txt \
    "$@" >/dev/null 2>&1 &
  app_pid=$!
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
# Wine gives the new window the keyboard itself.
await_window() {
  local i
  for i in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "no window '$1'"
}
memory_a_forget() { wine reg delete 'HKLM\SOFTWARE\Quillfen\ZRKMK1\MemoA' /f >/dev/null 2>&1; }
memory_a_check() {
  local stored
  stored=$(wine reg query 'HKLM\SOFTWARE\Quillfen\ZRKMK1\MemoA' 2>/dev/null | tr -d '\r')
  [ "$(echo "$stored" | grep -c 'param')" = 12 ] || fail "memory A holds: $stored"
  echo "$stored" | grep -q "name.*REG_SZ.*$1" || fail "memory A lacks the name: $stored"
}
# The system's message box: nothing more to check than that Return closes it.
error_box_check() { :; }
# The zoom menu is the system's: a right click, or Shift+F10 once the window has the keyboard.
open_zoom_menu() {
  if [ "$1" = 150 ]; then
    click 40 40
    sleep 0.3
    xdotool key shift+F10
  else
    move 60 60
    sleep 0.1
    xdotool click 3
  fi
  sleep "$menu_wait"
}
choose_zoom_row() {
  local step
  for step in $(seq 0 "$1"); do xdotool key Down; sleep 0.05; done
  xdotool key Return
}
# The system's message box keeps the system's size.
zoom_error_box_check() { :; }
zoom_choice_check() {
  local stored
  stored=$(wine reg query 'HKLM\SOFTWARE\Quillfen\ZRKMK1\Preferences' /v EditorZoom 2>/dev/null | tr -d '\r')
  echo "$stored" | grep -q 'EditorZoom' || fail "no EditorZoom beside the meter settings: $stored"
}
# The user closes the host's window: the host closes the editor and ends.
close_host_window() {
  xdotool key alt+F4
  wait_for '^window-closed'
  wait_for '^finished'
  wait "$app_pid" || fail "the host failed"
  app_pid=""
}

case "$mode" in
session)
  scenario_session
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
  sleep "$settle"
  zoom_steps_at_200
  zoom_stored_and_refused
  echo PASS
  ;;
names)
  # A name typed in the system's field: 24 of 30 characters reach the field and the saved
  # preset. (Letters beyond the display's keyboard map are tested from inside a program,
  # tests/wine/NameFieldProgram.cpp: xdotool lends them a keycode for a moment, and Wine may
  # read the key after it was taken back, so another letter or none arrives.)
  start_host --print-callbacks
  wait_for '^opened 1'
  locate_window
  sleep "$settle"
  # A preset's name field: bytes 5 to 28, zero-padded.
  name_field() { head -c 29 "$1" | tail -c 24; }
  name_is() { cmp -s <(name_field "$1") <(printf "$2"; head -c $((24 - $(printf "$2" | wc -c))) /dev/zero); }
  shown() { name_field "$1" | od -An -tx1 | tr -s ' \n' ' '; }
  save_preset() {
    rm -f "$work/$1.zrk"
    click 61 285
    await_window 'Save preset as...'
    xdotool type --delay 10 "$1"
    sleep 0.3
    xdotool key Return
    local i
    for i in $(seq 1 50); do [ -f "$work/$1.zrk" ] && break; sleep 0.1; done
    [ -f "$work/$1.zrk" ] || fail "no $1.zrk"
  }
  rename_program 'ABCDEFGHIJKLMNOPQRSTUVWXYZ1234'
  save_preset long
  name_is "$work/long.zrk" 'ABCDEFGHIJKLMNOPQRSTUVWX' || fail "a 30-character name is saved as:$(shown "$work/long.zrk")"
  # The field holds the 24 too: End, Backspace and Return leave 23.
  click 194 292
  sleep "$field_wait"
  xdotool key End BackSpace Return
  sleep "$field_wait"
  save_preset shortened
  name_is "$work/shortened.zrk" 'ABCDEFGHIJKLMNOPQRSTUVW' ||
    fail "the field did not hold the 24 characters:$(shown "$work/shortened.zrk")"
  echo "30 typed characters: the field and the saved preset hold the first 24"
  finish_host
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
  scenario_automation 300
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
