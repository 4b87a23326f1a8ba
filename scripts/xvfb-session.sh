# Sourced by the GUI test sessions (wine-gui-session.sh, x11-gui-session.sh).
# xvfb_session SCREEN [TOOL...] checks that Xvfb and the further tools are there, makes a
# work folder ($work) and starts an Xvfb display of the test's own (DISPLAY, SCREEN is
# WxH). When the test ends, the program whose id the test put in app_pid, the Xvfb and the
# work folder go away (xvfb_session_end).
xvfb_session() {
  local screen=$1 tool display
  shift
  for tool in Xvfb "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
  work=$(mktemp -d)
  xvfb_pid=""
  app_pid=""
  trap xvfb_session_end EXIT

  # Our own display, read from Xvfb itself. -noreset: without it the server resets whenever its
  # last client leaves (xdotool, xrdb, a host that closed), and a client that connects meanwhile
  # is refused.
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${screen}x24" -nolisten tcp -noreset 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display <&3 || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$display"
}

xvfb_session_end() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
