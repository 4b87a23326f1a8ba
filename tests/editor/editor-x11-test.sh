#!/usr/bin/env bash
# The Linux plug-in's editor in our host's X11 window, on an Xvfb display of the test's own.
#
# Usage: editor-x11-test.sh MODE MKHOST PLUGIN.so [PICTURE.png...]
#   pixels      a fresh editor's window equals each PICTURE (the headless rendering, the
#               Windows window's picture), pixel for pixel
#   cycles      1000 openings and closings: the X server's resources of the plug-in's
#               client stable, none left after a close (a leak checker sees the rest)
#   automation  openings and closings while the audio thread automates parameters
#   screenshot  writes a fresh editor's picture to PICTURE (the README's picture)
set -u
mode=$1
host=$(realpath "$2")
plugin=$(realpath "$3")
shift 3
pictures=()
for picture in "$@"; do pictures+=("$(realpath -m "$picture")"); done
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11-gui-session.sh"
x11_gui_session 1280x1024 xdotool compare convert
fail() {
  echo "FAIL: $*"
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
# Waits until the log holds at least $2 (default 1) lines matching the regex $1.
wait_for() {
  local pattern=$1 count=${2:-1} i
  for i in $(seq 1 300); do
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
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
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
  wait_for '^finished'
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
  [ $((memory - memory10)) -lt 2048 ] || fail "memory grew by $((memory - memory10)) KiB"
  echo PASS
  ;;
automation)
  start_host --cycles 300 --idles 3 --automate-from-audio
  wait_for '^finished'
  wait "$app_pid" || fail "the host failed"
  app_pid=""
  [ "$(count_of '^closed ')" = 300 ] || fail "not every opening closed"
  echo PASS
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
