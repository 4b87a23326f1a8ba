# Sourced by the Wine GUI tests. wine_gui_session SCREEN [TOOL...] checks that xdotool,
# wine and the further tools are there, prepares the test prefix and starts the display
# and work folder of xvfb_session (scripts/xvfb-session.sh), which go away when the test
# ends (wine_gui_session_end).
wine_gui_session_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$wine_gui_session_scripts/xvfb-session.sh"

wine_gui_session() {
  local screen=$1 tool
  shift
  for tool in Xvfb xdotool wine "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
  bash "$wine_gui_session_scripts/wine-run.sh" --setup || exit 1
  export WINEPREFIX="${MK_WINEPREFIX:-${TMPDIR:-/tmp}/mosskeel-wine-$(id -u)}"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  xvfb_session "$screen"
}

wine_gui_session_end() { xvfb_session_end; }
