# Sourced by the Linux editor tests. x11_gui_session SCREEN [TOOL...] starts the display
# and work folder of xvfb_session (scripts/xvfb-session.sh, with the same tool check) and
# keeps the plug-in's settings in the work folder (XDG_CONFIG_HOME, HOME). Everything goes
# away when the test ends (x11_gui_session_end).
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xvfb-session.sh"

x11_gui_session() {
  xvfb_session "$@"
  export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
  mkdir -p "$XDG_CONFIG_HOME" "$HOME"
}

x11_gui_session_end() { xvfb_session_end; }
