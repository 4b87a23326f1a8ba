#!/bin/sh
# Installs ZRK mossKeel for the current user from this unpacked archive:
#   ./install.sh [VST_FOLDER]              mossKeel.so into VST_FOLDER (default ~/.vst)
#   ./install.sh --uninstall [VST_FOLDER]  removes what an install put there
# The LV2 bundle (when the archive holds one) goes into $LV2_FOLDER (default ~/.lv2), the
# manual, the licences and the factory bank into ~/.local/share/mossKeel.
# The memory slots and meter preferences in ~/.config/Quillfen are never touched.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
uninstall=false
if [ "${1:-}" = "--uninstall" ]; then
    uninstall=true
    shift
fi
case "${1:-}" in
-h | --help)
    sed -n '2,7s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
esac
if [ -z "${HOME:-}" ] && [ $# -eq 0 ]; then
    echo "install.sh: HOME is not set; give the VST folder" >&2
    exit 1
fi
vst_folder=${1:-$HOME/.vst}
lv2_folder=${LV2_FOLDER:-$HOME/.lv2}
docs_folder=${XDG_DATA_HOME:-$HOME/.local/share}/mossKeel
docs="mossKeel-manual.html mossKeel-factory.zrb LICENSE.txt THIRD-PARTY-LICENSES.txt"

if $uninstall; then
    rm -f "$vst_folder/mossKeel.so"
    rm -rf "$lv2_folder/mossKeel.lv2"
    for file in $docs; do rm -f "$docs_folder/$file"; done
    rmdir "$docs_folder" 2>/dev/null || true
    echo "ZRK mossKeel removed from $vst_folder"
    exit 0
fi

mkdir -p "$vst_folder" "$docs_folder"
# A new file in place of the old one: a host that has the old one loaded keeps it intact.
cp "$here/mossKeel.so" "$vst_folder/.mossKeel.so.new"
chmod 0755 "$vst_folder/.mossKeel.so.new"
mv -f "$vst_folder/.mossKeel.so.new" "$vst_folder/mossKeel.so"
echo "VST 2 plug-in: $vst_folder/mossKeel.so"
if [ -d "$here/mossKeel.lv2" ]; then
    mkdir -p "$lv2_folder"
    rm -rf "$lv2_folder/mossKeel.lv2"
    cp -R "$here/mossKeel.lv2" "$lv2_folder/"
    echo "LV2 plug-in:   $lv2_folder/mossKeel.lv2"
fi
for file in $docs; do cp "$here/$file" "$docs_folder/"; done
echo "Manual:        $docs_folder/mossKeel-manual.html"
case ":${VST_PATH:-}:" in
*":$vst_folder:"*) ;;
*) [ "$vst_folder" = "$HOME/.vst" ] || echo "Make sure your host scans $vst_folder (or add it to VST_PATH)." ;;
esac
