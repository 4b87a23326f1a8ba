#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests use (run as root).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xdotool imagemagick fonts-liberation fonts-liberation2
  libsndfile1-dev libstb-dev libcairo2-dev librsvg2-bin
  python3-cairo python3-fonttools fonts-urw-base35
  python3-mpmath  # scripts/generate-maths-tables.py (the engine's arctangent and tanh tables)
  python3-numpy  # resources/art/zoomed.py (the zoom levels' frame differences), tests/quality/valve_quality.py
  python3-scipy  # scripts/generate-half-band-filters.py --figures (the oversampling filters' figures)
  zam-plugins lsp-plugins-vst ardour
  gnuplot-nox valgrind clang libclang-rt-14-dev clang-format
  lv2-dev  # the LV2 plug-in's headers (the only LV2 code in the bundle)
  lilv-utils  # lv2ls, lv2info, lv2apply: the LV2 bundle's host tests
  lv2file  # a second LV2 host that renders WAV files and applies presets
  serdi  # parses every generated .ttl of the LV2 bundle
  sordi  # sord_validate: lv2_validate checks the bundle's descriptions against lv2-dev's schemas
  jalv jackd2  # jalv (console) runs the bundle under a JACK server with the dummy driver
  liblilv-dev  # the LV2 state round-trip test program (tests only)
  libx11-dev  # the Linux editor's X11 window (Xlib, linked dynamically)
  libxext-dev  # MIT-SHM for the Linux editor's picture
  libxres-dev  # mkhost edit counts the plug-in's X resources (X resource extension)
  xrestop  # the X server's resources per client, for looking at editor cycles by hand
  zenity  # the Linux file chooser of the preset and bank buttons, and its test
  x11-xserver-utils  # xrdb: the X11 zoom test sets Xft.dpi
  nsis  # the Windows installer (makensis)
  pandoc  # the user manual's HTML in the packages
  zip unzip  # the Windows zip package and its test
  g++-aarch64-linux-gnu  # the aarch64 build of the plug-in and the engine tests
  qemu-user  # runs the aarch64 build
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
