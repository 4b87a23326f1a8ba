# The editor scenario, played with real mouse and keyboard input (xdotool) through our
# host's edit command: sourced by its two drivers, editor-wine-test.sh (the DLL under Wine)
# and editor-x11-test.sh (the Linux plug-in in an X11 window). Every input step waits
# until the host's log shows that the plug-in has seen the previous one.
#
# A driver sets $work, $log, $commands and app_pid (see scripts/xvfb-session.sh) and defines:
#   start_host OPTION...   starts the host's edit session with these options
#   locate_window          sets ox, oy: the editor's origin on the X screen
#   await_window TITLE     waits for a visible window of that title and gives it the keyboard
#   memory_a_forget        removes what memory A stored before (may do nothing)
#   memory_a_check NAME    fails unless memory A's stored settings hold the program NAME
#   error_box_check        what else the driver checks of the error box (may do nothing)
#   close_host_window      the user ends the session, and the host ends
# and sets settle (seconds for a fresh window to show), picture_wait (for a fresh window to
# be photographed), menu_wait (for the program menu
# to open), field_wait (for the name field to open or close) and, where the menu's rows
# are the toolkit's own, menu_row_y (the third row's y in the editor, below the rocker).

fail() {
  echo "FAIL: $*"
  [ -n "${MK_KEEP_PICTURES:-}" ] && import -window root "$MK_KEEP_PICTURES/failed.png" 2>/dev/null
  echo "--- host log"; tail -n 60 "$log" 2>/dev/null
  exit 1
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
# Sends a command line and waits for the host to have obeyed it.
send() {
  local before
  before=$(grep -cxF "done $1" "$log" 2>/dev/null)
  before=${before:-0}
  echo "$1" >>"$commands"
  wait_for "^done $(printf '%s' "$1" | sed 's/[].[*^$]/\\&/g')\$" $((before + 1))
}
# Ends the host through its commands.
finish_host() {
  echo quit >>"$commands"
  wait_for '^finished'
  wait "$app_pid" || fail "the host failed"
  app_pid=""
}
last_param() { grep -E "^param $1 " "$log" | tail -n 1 | cut -d' ' -f3; }
last_program() { grep -E '^program ' "$log" | tail -n 1; }
automates_of() { count_of "^host: automate index $1 "; }
float_gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
float_near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
# The last level report's output-minus-input, in dB.
gain_change() {
  send levels
  grep -E '^levels ' "$log" | tail -n 1 | awk '{print $7}'
}
# Mouse to (x, y) in the editor's window.
move() { xdotool mousemove $((ox + $1)) $((oy + $2)); }
click() {
  move "$1" "$2"
  sleep 0.1
  xdotool click 1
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
  sleep "$picture_wait"
  send "screenshot $1"
  grep -qE "^screenshot $1\$" "$log" || fail "no screenshot"
  finish_host
}
# One drag step: moves to (x, y) of the editor and waits for the automation it causes.
drag_step() {
  local n
  n=$(automates_of 5)
  move "$1" "$2"
  wait_for "^host: automate index 5 " $((n + 1))
}
# The name field: a click opens it, Ctrl+A selects the name, the text replaces it, Return
# commits.
rename_program() {
  click 194 292
  sleep "$field_wait"
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep "$field_wait"
  send program
}
# The program menu walked with the keyboard: KEY pressed COUNT times from the top, then Return.
choose_with_keys() {
  local step
  click 259 292
  sleep "$menu_wait"
  for step in $(seq 1 "$2"); do xdotool key "$1"; sleep 0.05; done
  xdotool key Return
}

# ---------------------------------------------------------------- the session's steps

# Compression: a drag upwards; held still it sends nothing; from its middle on with Shift,
# four times finer; letting go sends nothing either.
step_drag() {
  local before start middle sent compression coarse fine after n step
  before=$(gain_change)
  start=$(last_param 5)
  start=${start:-0.5}
  move 200 200
  sleep 0.1
  n=$(count_of '^host: beginEdit index 5$')
  xdotool mousedown 1
  wait_for '^host: beginEdit index 5$' $((n + 1))
  for step in 1 2 3 4; do drag_step 200 $((200 - 8 * step)); done
  n=$(automates_of 5)
  sleep 1
  [ "$(automates_of 5)" = "$n" ] || fail "a knob held still sent $(($(automates_of 5) - n)) values in a second"
  middle=$(grep -E '^host: automate index 5 ' "$log" | tail -n 1 | awk '{print $6}')
  xdotool keydown shift
  for step in 1 2 3 4; do drag_step 200 $((168 - 32 * step)); done
  n=$(count_of '^host: endEdit index 5$')
  sent=$(automates_of 5)
  xdotool mouseup 1
  xdotool keyup shift
  wait_for '^host: endEdit index 5$' $((n + 1))
  [ "$(automates_of 5)" = "$sent" ] || fail "letting go of the knob sent a value"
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
  default_compression=$start
}

# Ctrl+click: back to the default; the wheel over Output: one notch up.
step_default_and_wheel() {
  local n output
  move 200 200
  sleep 0.1
  n=$(automates_of 5)
  xdotool keydown ctrl click 1 keyup ctrl
  wait_for "^host: automate index 5 " $((n + 1))
  wait_for "^param 5 $default_compression "
  output=$(last_param 6)
  move 315 200
  sleep 0.1
  xdotool click 4
  wait_for "^param 6 $(awk -v v="${output:-0}" 'BEGIN { printf "%g", v + 0.1 }') "
}

# Process: the right third of the switch is Off, a clean pass-through.
step_process_off() {
  local off
  click 350 85
  wait_for '^param 0 0 Off'
  sleep 1.5
  off=$(gain_change)
  float_near "$off" 0 0.3 || fail "Off still changes the gain by $off dB"
}

# The program menu, with the keyboard: six steps down is program 5; where the menu is the
# toolkit's own, with the mouse too: its third row (under the separator) is program 1.
step_menu() {
  local n
  choose_with_keys Down 6
  wait_for '^param 6 0.15 '
  send program
  grep -qx 'program CompressMed2' "$log" || fail "menu choice did not recall CompressMed2"
  [ -n "${menu_row_y:-}" ] || return 0
  n=$(count_of '^param 6 0 ')
  click 259 292
  sleep "$menu_wait"
  import -window root -crop 560x380+$((ox - 10))+$((oy + 260)) +repage "$work/menu.png"
  move 300 $((menu_row_y - 19))
  sleep 0.1
  move 300 "$menu_row_y"
  sleep 0.2
  xdotool click 1
  wait_for '^param 6 0 ' $((n + 1))
  send program
  grep -qx 'program Default' "$log" || fail "a click on the menu's third row did not recall Default"
}

# The name field: select all, type, Return commits; Escape cancels.
step_name_field() {
  rename_program 'Keel Test'
  grep -qx 'program Keel Test' "$log" || fail "renaming did not reach the program"
  click 194 292
  sleep "$field_wait"
  xdotool type --delay 20 'gone'
  xdotool key Escape
  sleep "$field_wait"
  send program
  [ "$(last_program)" = 'program Keel Test' ] || fail "Escape did not cancel the edit"
}

# Save the preset through the file dialog, change a value, load the preset back.
step_preset_save_load() {
  local kept i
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
}

# A file that is no preset: the error box, which Return closes.
step_refused_preset() {
  local i
  printf 'not a preset' >"$work/broken.zrk"
  click 125 285
  await_window 'Select preset to load...'
  xdotool type --delay 10 broken.zrk
  sleep 0.3
  xdotool key Return
  await_window 'Error...'
  error_box_check
  import -window root "$work/error.png"
  xdotool key Return
  for i in $(seq 1 30); do xdotool search --onlyvisible --name '^Error\.\.\.$' >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool search --onlyvisible --name '^Error\.\.\.$' >/dev/null 2>&1 && fail "Return did not close the error box"
}

# Memory A: store, see it in the stored settings, change Compression, recall.
step_memory_a() {
  local kept kept_count
  kept=$(last_param 5)
  kept_count=$(count_of "^param 5 $kept ")
  memory_a_forget
  click 308 285
  sleep 0.5
  memory_a_check 'Keel Test'
  send "set 5 0.1"
  wait_for '^param 5 0.1 '
  click 333 285
  wait_for "^param 5 $kept " $((kept_count + 1))
  echo "memory A: stored and recalled Compression $kept"
}

# A click without movement on a knob at a value off its grid changes nothing and sends
# nothing.
step_click_without_movement() {
  local n
  send "set 4 0.37"
  wait_for '^param 4 0.37 '
  n=$(automates_of 4)
  move 85 200
  sleep 0.2
  xdotool mousedown 1
  wait_for '^host: beginEdit index 4$'
  sleep 0.3
  xdotool mouseup 1
  wait_for '^host: endEdit index 4$'
  send params
  [ "$(automates_of 4)" = "$n" ] || fail "a click without movement sent Time to the host"
  [ "$(last_param 4)" = 0.37 ] || fail "a click without movement moved Time to $(last_param 4)"
}

# The wheel over the rocker steps nothing and sends nothing.
step_wheel_over_rocker() {
  local shown
  send program
  shown=$(last_program)
  move 284 292
  sleep 0.2
  xdotool click 4 click 5 click 4
  sleep 0.5
  send program
  [ "$(last_program)" = "$shown" ] || fail "the wheel over the rocker changed the program"
}

# A program named "-" is a menu entry like any other: the last entry is program 32 (one
# step up from the top) and ten steps down from the top is program 9.
step_program_named_dash() {
  rename_program '-'
  grep -qx 'program -' "$log" || fail "renaming to - did not reach the program"
  choose_with_keys Up 1
  sleep 0.5
  send program
  grep -qx 'program Bus Comp 3' "$log" || fail "with a program named -, the last entry did not recall program 32: $(last_program)"
  choose_with_keys Down 10
  sleep 0.5
  send program
  grep -qx 'program FastLim' "$log" || fail "with a program named -, the menu did not recall FastLim: $(last_program)"
}

# Closing the editor while a name is being typed keeps the name; the editor opens again.
step_close_while_typing() {
  click 194 292
  sleep "$field_wait"
  xdotool key ctrl+a
  xdotool type --delay 20 'Kept On Close'
  send close
  send program
  grep -qx 'program Kept On Close' "$log" || fail "closing the editor threw the typed name away"
  send open
  wait_for '^opened 2'
  send origin
  locate_window
  sleep "$settle"
}

# About screen: a click on the title shows it, a click on the picture hides it.
step_about() {
  local shown title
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
}

# Nothing reached the host for an index that is no parameter.
step_no_stray_indices() {
  local stray
  stray=$(grep -E '^host: [a-zA-Z]+ index (1[2-9]|[2-9][0-9]|[0-9]{3,})( |$)' "$log" | head -n 3)
  [ -z "$stray" ] || fail "the host heard of controls that are no parameters: $stray"
}

scenario_session() {
  start_host --print-params --print-callbacks --print-levels
  wait_for '^opened 1'
  locate_window
  sleep "$settle"
  send "screenshot $work/start.png"
  step_drag
  step_default_and_wheel
  step_process_off
  step_menu
  step_name_field
  step_preset_save_load
  step_refused_preset
  step_memory_a
  step_click_without_movement
  step_wheel_over_rocker
  step_program_named_dash
  step_close_while_typing
  step_about
  step_no_stray_indices
  close_host_window
}

# Openings and closings while the audio thread automates parameters.
scenario_automation() {
  local cycles=$1
  start_host --cycles "$cycles" --idles 3 --automate-from-audio
  wait_for '^finished' 1 250
  wait "$app_pid" || fail "the host failed"
  app_pid=""
  [ "$(count_of '^closed ')" = "$cycles" ] || fail "not every opening closed"
}

# ---------------------------------------------------------------- zoom
# The driver also defines:
#   open_zoom_menu LEVEL   opens the zoom menu of the editor at LEVEL %, the host's second
#                          way at 150 % (Wine: Shift+F10)
#   choose_zoom_row ROW LEVEL  picks row ROW (from 0: 100 %) of the open menu
#   zoom_error_box_check   what the driver checks of the error box at 200 % (may do nothing)
#   zoom_choice_check      fails unless the chosen level is stored (may do nothing)

# Real input in an editor open at 200 %: a drag of 100 pixels is 50 in the editor's units
# (Compression 0.5 -> 0.7); a rename in the name field (194, 292 in the editor's units);
# the error box; 150 % from the zoom menu, and the host resizes its window.
zoom_steps_at_200() {
  local y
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
  click 388 584
  sleep "$field_wait"
  xdotool key ctrl+a
  xdotool type --delay 20 'Wide Keel'
  xdotool key Return
  sleep "$field_wait"
  send program
  grep -qx 'program Wide Keel' "$log" || fail "renaming at 200 % did not reach the program"
  zoom_error_box_check
  open_zoom_menu 200
  choose_zoom_row 2 200
  wait_for '^resized 600 464$'
  sleep "$settle"
  send "screenshot $work/zoom150.png"
  [ "$(identify -format '%w %h' "$work/zoom150.png")" = "600 464" ] ||
    fail "after the menu the window is $(identify -format '%w %h' "$work/zoom150.png")"
  finish_host
  zoom_choice_check
}

# A new instance opens at the stored choice whatever the display says; a host that cannot
# resize keeps its window, and the level chosen there comes with the next opening.
zoom_stored_and_refused() {
  : >"$log"
  : >"$commands"
  start_host --size-window none --signal silence
  wait_for '^opened 1'
  grep -qx 'size 600 464' "$log" || fail "a new instance did not take the stored 150 %: $(grep '^size' "$log")"
  locate_window
  open_zoom_menu 150
  choose_zoom_row 4 150
  sleep "$settle"
  [ "$(count_of '^resize')" = 0 ] || fail "a host without sizeWindow was asked to resize"
  finish_host
  : >"$log"
  : >"$commands"
  start_host --size-window refuse --signal silence
  wait_for '^opened 1'
  grep -qx 'size 800 618' "$log" || fail "the next opening did not take 200 %: $(grep '^size' "$log")"
  finish_host
}
