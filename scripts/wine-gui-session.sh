# Sourced by the Wine GUI tests. wine_gui_session SCREEN [TOOL...] checks that Xvfb,
# xdotool, wine and the further tools are there, prepares the test prefix, makes a work
# folder ($work) and starts an Xvfb display of the test's own (DISPLAY, SCREEN is WxH).
# When the test ends, the program whose id the test put in app_pid, the Xvfb and the work
# folder go away.
wine_gui_session_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wine_gui_session() {
  local screen=$1 tool display
  shift
  for tool in Xvfb xdotool wine "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
  bash "$wine_gui_session_scripts/wine-run.sh" --setup || exit 1
  export WINEPREFIX="${MK_WINEPREFIX:-${TMPDIR:-/tmp}/mosskeel-wine-$(id -u)}"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

  work=$(mktemp -d)
  xvfb_pid=""
  app_pid=""
  trap wine_gui_session_end EXIT

  # Our own display, read from Xvfb itself.
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${screen}x24" -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display <&3 || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$display"
}

wine_gui_session_end() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
