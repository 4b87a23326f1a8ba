#!/usr/bin/env bash
# The Linux archive's install script as users meet it, in a temporary home: --uninstall removes
# exactly what the installs put in place (every folder installed into, or the one named) and
# says so; with nothing installed it says that and fails; a read-only folder or a broken
# symbolic link gets a plain message, not a raw cp or mkdir error.
# Usage: install-script-test.sh UNPACKED_LINUX_PACKAGE_DIR
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/mk-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp -R "$1" "$work/package"
chmod -R a+rX "$work/package"
script=$work/package/install.sh
failures=0
check() {  # check DESCRIPTION COMMAND...: one line per check
  if "${@:2}"; then echo "ok   $1"; else
    echo "FAIL $1"
    sed 's/^/     | /' "$work/out"
    failures=$((failures + 1))
  fi
}
home=$work/home
# run [--as-other-user] ARGS...: the script with a clean environment; output in $work/out, status in $status
run() {
  local prefix=()
  if [ "${1:-}" = --as-other-user ]; then
    shift
    # root may write anywhere: a read-only folder is read-only for an ordinary user only.
    [ "$(id -u)" = 0 ] && prefix=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  "${prefix[@]}" env -i PATH="$PATH" HOME="$home" sh "$script" "$@" >"$work/out" 2>&1
  status=$?
}
fresh_home() {
  rm -rf "$home"
  mkdir -p "$home"
}
exits() { [ "$status" = "$1" ]; }
says() { grep -q -- "$1" "$work/out"; }
silent_about() { ! grep -Eq -- "$1" "$work/out"; }
gone() { for path; do [ ! -e "$path" ] && [ ! -L "$path" ] || return 1; done; }
present() { for path; do [ -e "$path" ] || return 1; done; }
docs=$home/.local/share/mossKeel
bundle_installed=()  # the LV2 bundle and the tools, where the package holds them
[ -d "$work/package/mossKeel.lv2" ] && bundle_installed=("$home/.lv2/mossKeel.lv2")
for tool in mkpreset mkhost; do
  [ -f "$work/package/$tool" ] && bundle_installed+=("$home/.local/bin/$tool")
done

# Two installs, one --uninstall: both plug-ins, the bundle and the documents go, and nothing else.
fresh_home
mkdir -p "$home/.vst"
echo "another plug-in" >"$home/.vst/other.so"
mkdir -p "$home/.local/bin"
echo "the user's own tool" >"$home/.local/bin/mytool"
run
run "$home/vst-plugins"
check "two installs succeed" exits 0
check "the installs put every part in place" present "$home/.vst/mossKeel.so" "$home/vst-plugins/mossKeel.so" \
  "${bundle_installed[@]}" "$docs/mossKeel-manual.html"
run --uninstall
check "--uninstall after two installs exits with 0" exits 0
check "--uninstall removes the plug-in of both folders, the bundle and the documents" \
  gone "$home/.vst/mossKeel.so" "$home/vst-plugins/mossKeel.so" "${bundle_installed[@]}" "$docs"
check "--uninstall names what it removed" \
  bash -c 'grep -q "Removed: *$1/.vst/mossKeel.so" "$2" && grep -q "Removed: *$1/vst-plugins/mossKeel.so" "$2"' _ \
  "$home" "$work/out"
check "--uninstall keeps what it did not install" present "$home/.vst/other.so" "$home/vst-plugins" "$home/.local/bin/mytool"
run --uninstall
check "--uninstall with nothing installed fails" exits 1
check "--uninstall with nothing installed says so" says "not installed"
check "--uninstall with nothing installed claims no removal" silent_about "Removed|uninstalled"

# --uninstall FOLDER: that folder's plug-in only, the rest with the last plug-in.
fresh_home
run "$home/a"
run "$home/b"
run --uninstall "$home/a"
check "--uninstall FOLDER exits with 0" exits 0
check "--uninstall FOLDER removes that folder's plug-in only" \
  bash -c 'test ! -e "$1/a/mossKeel.so" && test -e "$1/b/mossKeel.so" && test -e "$2/mossKeel-manual.html"' _ \
  "$home" "$docs"
check "--uninstall FOLDER says what is still installed" says "still installed at: $home/b/mossKeel.so"
run --uninstall "$home/c"
check "--uninstall of a folder never installed into fails and says so" \
  bash -c 'test "$1" = 1 && grep -q "not installed into" "$2" && test -e "$3/b/mossKeel.so"' _ "$status" \
  "$work/out" "$home"
run --uninstall "$home/b"
check "--uninstall of the last folder removes everything" gone "$home/b/mossKeel.so" "${bundle_installed[@]}" "$docs"

# A folder given relative to the current one is recorded in full.
fresh_home
cd "$home" && run relative/vst
cd "$work" && run --uninstall
cd /
check "an install into a relative folder is removed by an uninstall run elsewhere" \
  bash -c 'test "$1" = 0 && test ! -e "$2/relative/vst/mossKeel.so" && test ! -e "$3"' _ "$status" "$home" "$docs"

# An install by the script of an earlier version, which kept no record.
fresh_home
mkdir -p "$home/.vst" "$docs"
cp "$work/package/mossKeel.so" "$home/.vst/"
cp "$work/package/mossKeel-manual.html" "$docs/"
run --uninstall
check "--uninstall removes an earlier version's install from the usual places" \
  bash -c 'test "$1" = 0 && test ! -e "$2/.vst/mossKeel.so" && test ! -e "$3"' _ "$status" "$home" "$docs"

# Folders that cannot take the plug-in: a plain message, a failure, nothing installed.
fresh_home
mkdir -p "$work/read-only"
chmod 0555 "$work/read-only"
chown 65534:65534 "$home" 2>/dev/null
run --as-other-user "$work/read-only/vst"
check "a read-only folder fails the install" exits 1
check "a read-only folder is named as read-only" says "$work/read-only is read-only for you"
check "a read-only folder gives no raw cp or mkdir error" silent_about "^(cp|mkdir|mv|chmod):"
check "a read-only folder leaves nothing installed" gone "$docs" "$home/.lv2"
ln -s "$work/nowhere" "$home/linked-vst"
run "$home/linked-vst"
check "a broken symbolic link fails the install" exits 1
check "a broken symbolic link is named with its target" \
  says "$home/linked-vst is a symbolic link to $work/nowhere, which does not exist"
check "a broken symbolic link gives no raw cp or mkdir error" silent_about "^(cp|mkdir|mv|chmod):"
check "a broken symbolic link leaves nothing installed" gone "$docs" "$work/nowhere"
chmod 0755 "$work/read-only"

echo "install script test: $failures failures"
[ "$failures" = 0 ]
