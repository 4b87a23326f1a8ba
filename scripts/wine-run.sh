#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's test prefix, creating the prefix on
# first use (headless, so no first-run dialogs). MK_WINEPREFIX chooses the prefix.
set -u
export WINEPREFIX="${MK_WINEPREFIX:-${TMPDIR:-/tmp}/mosskeel-wine-$(id -u)}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      env -u DISPLAY wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
if [ "${1:-}" = "--setup" ]; then
  exit 0
fi
exec wine "$@"
