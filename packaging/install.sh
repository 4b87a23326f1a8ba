#!/bin/sh
# Installs ZRK mossKeel for the current user from this unpacked archive:
#   ./install.sh [VST_FOLDER]              mossKeel.so into VST_FOLDER (default ~/.vst)
#   ./install.sh --uninstall [VST_FOLDER]  removes what the installs put there (only VST_FOLDER's)
# The LV2 bundle (when the archive holds one) goes into $LV2_FOLDER (default ~/.lv2), mkpreset and
# mkhost into ~/.local/bin, the manual, the licences, the factory bank and the list of what was
# installed into ~/.local/share/mossKeel.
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
    sed -n '2,8s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
-*)
    echo "install.sh: unknown option $1 (see --help)" >&2
    exit 2
    ;;
esac
if [ $# -gt 1 ]; then
    echo "install.sh: one VST folder at most (see --help)" >&2
    exit 2
fi
if [ -z "${HOME:-}" ]; then
    echo "install.sh: HOME is not set" >&2
    exit 1
fi
vst_folder=${1:-$HOME/.vst}
vst_folder=${vst_folder%/}
[ -n "$vst_folder" ] || vst_folder=/
# The record holds full paths, so that an uninstall from any folder finds them.
case "$vst_folder" in
/*) ;;
*) vst_folder=$(pwd)/$vst_folder ;;
esac
lv2_folder=${LV2_FOLDER:-$HOME/.lv2}
tools_folder=$HOME/.local/bin
tools="mkpreset mkhost"
docs_folder=${XDG_DATA_HOME:-$HOME/.local/share}/mossKeel
# Every path an install put in place, one per line; --uninstall removes these and nothing else.
record=$docs_folder/installed-files.txt
docs="mossKeel-manual.html mossKeel-factory.zrb LICENSE.txt THIRD-PARTY-LICENSES.txt"

fail() {
    echo "install.sh: $*" >&2
    exit 1
}

# The reason of a failed command, without the command's own name and file name.
reason() { sed -n '$s/.*: //p' "$1"; }

# Says plainly why FOLDER cannot take files (a missing link target, a file in the way, no
# write permission), or returns when it can, creating it if needed.
prepare_folder() {
    folder=$1
    part=$folder
    while [ ! -d "$part" ]; do
        if [ -L "$part" ]; then
            fail "$part is a symbolic link to $(readlink "$part"), which does not exist." \
                "Create that folder, or remove the link, or give another folder."
        fi
        [ -e "$part" ] && fail "$part is a file, not a folder. Give another folder."
        part=$(dirname "$part")
    done
    [ -w "$part" ] && [ -x "$part" ] ||
        fail "$part is read-only for you, so $folder cannot be written. Give a folder of your own" \
            "(for example ~/.vst) or ask its owner for write access."
    mkdir -p "$folder" 2>"$errors" || fail "cannot create $folder: $(reason "$errors")."
}

recorded() { [ -f "$record" ] && grep -qxF "$1" "$record"; }

# Removes PATH (one of the names an install writes) and says so; false when it could not.
remove_path() {
    path=$1
    case "${path##*/}" in
    mossKeel.so | mossKeel.lv2 | mkpreset | mkhost | mossKeel-manual.html | mossKeel-factory.zrb | LICENSE.txt | THIRD-PARTY-LICENSES.txt) ;;
    *)
        echo "install.sh: skipped $path (not a file this script installs)" >&2
        return 0
        ;;
    esac
    if [ ! -e "$path" ] && [ ! -L "$path" ]; then
        echo "Already gone: $path"
        return 0
    fi
    if rm -rf "$path" 2>"$errors" && [ ! -e "$path" ]; then
        echo "Removed:      $path"
        return 0
    fi
    echo "install.sh: cannot remove $path: $(reason "$errors") (its folder may be read-only for you)." >&2
    return 1
}

errors=$(mktemp "${TMPDIR:-/tmp}/mossKeel-install.XXXXXX")
trap 'rm -f "$errors"' EXIT

if $uninstall; then
    if [ -f "$record" ]; then
        targets=$(cat "$record")
    else
        # An install by an older script, which kept no record: what it would have put in place.
        targets="$vst_folder/mossKeel.so
$lv2_folder/mossKeel.lv2"
        for file in $docs; do targets="$targets
$docs_folder/$file"; done
        found=
        old_ifs=$IFS
        IFS='
'
        for path in $targets; do [ -e "$path" ] && found=yes; done
        IFS=$old_ifs
        if [ -z "$found" ]; then
            echo "ZRK mossKeel is not installed for $(id -un 2>/dev/null || echo you): nothing to remove" \
                "(no $record, no $vst_folder/mossKeel.so)." >&2
            exit 1
        fi
    fi
    if [ $# -eq 1 ]; then
        # One VST folder only; the rest goes with the last plug-in.
        if ! printf '%s\n' "$targets" | grep -qxF "$vst_folder/mossKeel.so"; then
            echo "ZRK mossKeel was not installed into $vst_folder: nothing to remove." >&2
            [ -f "$record" ] && echo "Installed: $(grep '/mossKeel.so$' "$record" | tr '\n' ' ')" >&2
            exit 1
        fi
        others=$(printf '%s\n' "$targets" | grep '/mossKeel.so$' | grep -vxF "$vst_folder/mossKeel.so" || true)
        [ -n "$others" ] && targets="$vst_folder/mossKeel.so"
    fi
    status=0
    kept=
    old_ifs=$IFS
    IFS='
'
    for path in $targets; do
        if ! remove_path "$path"; then
            status=1
            kept="$kept$path
"
        fi
    done
    IFS=$old_ifs
    if [ -f "$record" ]; then
        remaining=$(printf '%s\n' "$(cat "$record")" | grep -vxF "$targets" || true)
        remaining="$remaining
$kept"
        remaining=$(printf '%s\n' "$remaining" | sed '/^$/d' | sort -u)
        if [ -n "$remaining" ]; then
            printf '%s\n' "$remaining" >"$record"
        else
            rm -f "$record"
        fi
    fi
    rmdir "$docs_folder" 2>/dev/null || true
    if [ $status -ne 0 ]; then
        echo "ZRK mossKeel is only partly removed: the paths above that could not be removed are still there." >&2
    elif [ -f "$record" ]; then
        echo "ZRK mossKeel is still installed at: $(grep '/mossKeel.so$' "$record" | tr '\n' ' ')"
    else
        echo "ZRK mossKeel is uninstalled."
    fi
    exit $status
fi

case "$vst_folder$lv2_folder$tools_folder$docs_folder" in
*"
"*) fail "a folder name with a line break is not supported." ;;
esac
bundle=
[ -d "$here/mossKeel.lv2" ] && bundle=yes
packaged_tools=
for tool in $tools; do [ -f "$here/$tool" ] && packaged_tools="$packaged_tools $tool"; done
# Every folder is checked before the first file is copied.
prepare_folder "$vst_folder"
[ -n "$bundle" ] && prepare_folder "$lv2_folder"
[ -n "$packaged_tools" ] && prepare_folder "$tools_folder"
prepare_folder "$docs_folder"

note() {  # note PATH: adds PATH to the record of what is installed
    recorded "$1" || printf '%s\n' "$1" >>"$record"
}

# A new file in place of the old one: a program that has the old one loaded or running keeps
# it intact.
install_executable() {  # install_executable FILE FOLDER
    new_file=$2/.$1.new
    if ! { cp "$here/$1" "$new_file" && chmod 0755 "$new_file" && mv -f "$new_file" "$2/$1"; } 2>"$errors"; then
        rm -f "$new_file"
        fail "cannot write $2/$1: $(reason "$errors")."
    fi
    note "$2/$1"
}

install_executable mossKeel.so "$vst_folder"
echo "VST 2 plug-in: $vst_folder/mossKeel.so"
if [ -n "$bundle" ]; then
    rm -rf "$lv2_folder/mossKeel.lv2" 2>"$errors" && cp -R "$here/mossKeel.lv2" "$lv2_folder/" 2>"$errors" ||
        fail "cannot write $lv2_folder/mossKeel.lv2: $(reason "$errors")."
    note "$lv2_folder/mossKeel.lv2"
    echo "LV2 plug-in:   $lv2_folder/mossKeel.lv2"
fi
for tool in $packaged_tools; do install_executable "$tool" "$tools_folder"; done
[ -n "$packaged_tools" ] && echo "Tools:        $tools_folder ($packaged_tools )"
for file in $docs; do
    cp "$here/$file" "$docs_folder/" 2>"$errors" || fail "cannot write $docs_folder/$file: $(reason "$errors")."
    note "$docs_folder/$file"
done
echo "Manual:        $docs_folder/mossKeel-manual.html"
echo "To remove it:  ./install.sh --uninstall (this package's script, or a later one's)"
case ":${VST_PATH:-}:" in
*":$vst_folder:"*) ;;
*) [ "$vst_folder" = "$HOME/.vst" ] || echo "Make sure your host scans $vst_folder (or add it to VST_PATH)." ;;
esac
