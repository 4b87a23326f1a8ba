#!/usr/bin/env bash
# The shipped Linux plug-in holds the X11 backend and nothing of the tests' headless one
# (scripted input and dialogs, the dialog record, injected write failures).
# Usage: shipped-symbols-test.sh PLUGIN.so
set -u
plugin=$1
symbols=$(nm -C "$plugin") || { echo "FAIL: cannot read the symbols of $plugin"; exit 1; }
test_only=$(echo "$symbols" | grep -iE 'headless|answerNextDialog|cancelNextDialog|failNextWrite|takeShown|setPollHook|answerPopup|answerTextEdit|registerBitmap|sendMouseDown|WriteFailure')
if [ -n "$test_only" ]; then
  echo "FAIL: test scripting in the shipped library:"
  echo "$test_only" | head -n 20
  exit 1
fi
for needed in 'XShmPutImage' 'XPutImage' 'guiPlatform::createWindow'; do
  echo "$symbols" | grep -q "$needed" || { echo "FAIL: $needed is missing: not the X11 backend"; exit 1; }
done
ldd "$plugin" | grep -q 'libX11\.so' || { echo "FAIL: Xlib is not linked dynamically"; exit 1; }
echo "PASS: $(echo "$symbols" | wc -l) symbols, none of the headless backend"
