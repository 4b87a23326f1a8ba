#!/usr/bin/env bash
# jalv.gtk3's generic UI for each plug-in of the bundle, on an Xvfb display and a JACK server
# (dummy driver) of the test's own: building its sliders prints no GTK-CRITICAL line (a port
# whose range has no width cannot be a slider). The console jalv covers everything else; this
# is what only the GTK build shows.
#
# Usage: jalv-gtk-test.sh BUNDLE_DIR
set -u
bundle=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11-gui-session.sh"
x11_gui_session 1024x768 xdotool jalv.gtk3 jackd jack_wait
jackd_pid=""
end() {
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
  x11_gui_session_end
}
trap end EXIT
fail() {
  echo "FAIL: $*"
  tail -n 40 "$work/jalv.log" 2>/dev/null
  exit 1
}
mkdir -p "$work/lv2"
ln -s "$bundle" "$work/lv2/mossKeel.lv2"
# One of a few JACK server names, held through a lock for as long as this test (and the server,
# which inherits the lock) runs; Lv2HostTest.cpp takes its names from the same set. JACK's
# registry has room for eight servers on the machine and keeps the entry of a server that was
# killed until a server of the same name starts: names that never come back (one per process)
# would fill it for good. Waits (at most four minutes) while every name is taken.
server=""
for _ in $(seq 1 2400); do
  for n in 0 1 2 3; do
    exec {server_lock}>"/tmp/mossKeel-jack-$(id -u)-$n.lock"
    if flock -n "$server_lock"; then
      server="mossKeel-jack-$n"
      break 2
    fi
    exec {server_lock}>&-
  done
  sleep 0.1
done
[ -n "$server" ] || fail "every JACK server name of the tests is taken"
export LV2_PATH="$work/lv2" JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="$server"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
# JACK clients of this server's own names: a client's notification socket is named after the
# client alone (/dev/shm/jack_<name>_<uid>_0), so two clients of one name on two servers at once
# (jalv names itself after the plug-in) take each other's socket ("Cannot open ... client").
jack_wait -w -t 30 -s "$JACK_DEFAULT_SERVER" -n "$JACK_DEFAULT_SERVER-wait" >/dev/null 2>&1 ||
  fail "the JACK server did not start"

for uri in https://quillfen.com/lv2/mossKeel https://quillfen.com/lv2/mossKeel#mono \
  https://quillfen.com/lv2/mossKeel#mono-to-stereo; do
  : >"$work/jalv.log"
  jalv.gtk3 --jack-name="$JACK_DEFAULT_SERVER-jalv" -g "$uri" >>"$work/jalv.log" 2>&1 &
  app_pid=$!
  # The window is mapped once every control has been built.
  shown=""
  for _ in $(seq 1 300); do
    if xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; then
      shown=yes
      break
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "jalv.gtk3 ended before showing $uri"
    sleep 0.1
  done
  [ -n "$shown" ] || fail "no window of jalv.gtk3 for $uri"
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
  if grep -q "CRITICAL" "$work/jalv.log"; then
    fail "GTK-CRITICAL lines for $uri"
  fi
  echo "jalv.gtk3 generic UI without GTK-CRITICAL lines: $uri"
done
echo PASS
