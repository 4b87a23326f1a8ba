#!/usr/bin/env bash
# The manual's pictures of what Windows itself draws for the editor: the program menu, the
# name field while renaming and the file dialog of "save preset", taken from the real DLL's
# editor in our host's window under Wine, with real mouse and keyboard input.
# Usage: manual-wine-pictures.sh write|compare MKHOST.exe PLUGIN.dll PICTURES_DIR
#   write    writes the pictures into PICTURES_DIR (docs/manual; target manual_wine_pictures)
#   compare  takes them again and compares them pixel for pixel with those in PICTURES_DIR
set -u
mode=$1
host=$(realpath "$2")
plugin=$(realpath "$3")
pictures=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-gui-session.sh"
wine_gui_session 1280x1024 import convert compare
out=$pictures
[ "$mode" = compare ] && out=$work/new && mkdir -p "$out"
fail() {
  echo "FAIL: $*"
  tail -n 30 "$work/log.txt" 2>/dev/null
  exit 1
}
log=$work/log.txt
commands=$work/commands.txt
: >"$commands"
# The dialogs start in the host's folder: one with a fixed name, holding one preset.
presets=$WINEPREFIX/drive_c/Presets
rm -rf "$presets"
mkdir -p "$presets"
cd "$presets"
wait_for() {
  local i
  for i in $(seq 1 300); do
    grep -qE "$1" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "timed out waiting for /$1/"
}
move() { xdotool mousemove $((ox + $1)) $((oy + $2)); }
click() {
  move "$1" "$2"
  sleep 0.2
  xdotool click 1
}
# The screen area WxH at (x, y) of the editor window into OUT_DIR/NAME.png.
grab() {
  import -window root -crop "$2x$3+$((ox + $4))+$((oy + $5))" +repage "$out/$1.png" || fail "no picture $1"
  echo "wrote $out/$1.png"
}

cd "$presets"
wine explorer "/desktop=mkmanual$$,1280x1024" "$host" edit "Z:$plugin" --log "Z:$log" --commands "Z:$commands" \
  --signal silence >/dev/null 2>&1 &
app_pid=$!
wait_for '^opened 1'
read -r _ wx wy < <(grep -E '^window ' "$log" | tail -n 1)
desktop=$(xdotool search --name "mkmanual$$" 2>/dev/null | head -n 1)
dx=0 dy=0
if [ -n "$desktop" ]; then
  geometry=$(xdotool getwindowgeometry --shell "$desktop")
  dx=$(echo "$geometry" | sed -n 's/^X=//p')
  dy=$(echo "$geometry" | sed -n 's/^Y=//p')
fi
ox=$((wx + dx)) oy=$((wy + dy))
sleep 1

# The program menu, opened by the arrow next to the name, the mouse on "Leveller".
click 259 292
sleep 1
xdotool key Down Down Down Down Down Down Down Down Down Down Down
sleep 0.5
# The bar and the menu below it (three columns of sixteen programs).
grab program-menu 626 295 0 270
xdotool key Escape
sleep 0.5

# Renaming: the field over the name, a new name typed.
click 194 292
sleep 0.6
xdotool key ctrl+a
xdotool type --delay 20 'Lead Vocal'
sleep 0.1  # the caret shows for half a second after the last key
grab rename 400 34 0 275
xdotool key Escape
sleep 0.5

# The file dialog of the "save preset" button.
click 61 285
for i in $(seq 1 50); do xdotool search --onlyvisible --name '^Save preset as...$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
# Wine puts the dialog over the top of its owner's window.
grab save-dialog 426 245 -3 -22
xdotool key Escape
sleep 0.5
echo quit >>"$commands"
wait_for '^finished'
wait "$app_pid"
app_pid=""

if [ "$mode" = compare ]; then
  status=0
  # The dialog's caret blinks in its name field while nothing is typed: that field's inside
  # is left out of the comparison (the typed name field of "rename" shows its caret steadily
  # for half a second after the last key).
  masked() {
    if [ "$1" = save-dialog ]; then
      convert "$2" -fill black -draw "rectangle 100,186 318,207" "$3"
    else
      cp "$2" "$3"
    fi
  }
  for name in program-menu rename save-dialog; do
    masked "$name" "$out/$name.png" "$work/new-$name.png"
    masked "$name" "$pictures/$name.png" "$work/old-$name.png"
    off=$(compare -metric AE "$work/new-$name.png" "$work/old-$name.png" null: 2>&1 | cut -d' ' -f1)
    if [ "$off" = 0 ]; then echo "same    $name"; else
      echo "DIFFERS $name: $off pixels (after a deliberate change: cmake --build build/win --target manual_wine_pictures)"
      status=1
    fi
  done
  exit $status
fi
