#!/usr/bin/env bash
# Runs the name field program (NameFieldProgram.cpp) in a display and Wine desktop of its own.
# Usage: name-field-test.sh PROGRAM.exe
set -u
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-gui-session.sh"
wine_gui_session 1280x1024
cd "$work"
wine explorer "/desktop=mkname$$,1280x1024" "$program" result.txt >/dev/null 2>&1
cat result.txt 2>/dev/null || echo "FAIL: no result"
tr -d '\r' <result.txt 2>/dev/null | grep -qx PASS
