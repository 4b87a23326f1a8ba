#!/usr/bin/env bash
# The LV2 plug-in module (the DSP side) is the effect's core alone: no window system, no
# toolkit or editor, no VST 2 layer. Its UI is the other module.
# Usage: plugin-core-only-test.sh mossKeel.so
set -u
plugin=$1
symbols=$(nm -C "$plugin") || { echo "FAIL: cannot read the symbols of $plugin"; exit 1; }
echo "$symbols" | grep -q 'core::EffectCore' || { echo "FAIL: the effect's core is not in $plugin"; exit 1; }
foreign=$(echo "$symbols" | grep -E ' (X[A-Z][A-Za-z]+|Xft[A-Za-z]*|xcb_[a-z_]+)$|ADEditor|AEffGUIEditor|CPresetSystemEditor|CFrame|CView|guiPlatform|AudioEffect|AEffect|AutoComp')
if [ -n "$foreign" ]; then
  echo "FAIL: editor, window system or VST 2 code in the plug-in module:"
  echo "$foreign" | head -n 20
  exit 1
fi
libraries=$(objdump -p "$plugin" | grep NEEDED)
if echo "$libraries" | grep -qE 'libX|libxcb|libfontconfig|libfreetype'; then
  echo "FAIL: the plug-in module needs a window system library:"
  echo "$libraries"
  exit 1
fi
echo "PASS: $(echo "$symbols" | wc -l) symbols, the core and its LV2 code only"
