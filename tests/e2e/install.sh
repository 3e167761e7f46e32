#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop needs:
# the program, its 32 x 32 icon in the hicolor theme and a valid desktop
# entry that names both.
#
#   tests/e2e/install.sh CMAKE BUILD_DIR
set -euo pipefail

[[ $# -eq 2 ]] || {
    echo "usage: $0 CMAKE BUILD_DIR" >&2
    exit 2
}
cmake=$1
build=$2

prefix=$(mktemp -d /tmp/vorlanik-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "install: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix"

program=$prefix/bin/Vorlanik
icon=$prefix/share/icons/hicolor/32x32/apps/vorlanik.png
entry=$prefix/share/applications/vorlanik.desktop

[[ -f $program && -x $program ]] || fail "no executable $program"
[[ -f $icon ]] || fail "no icon $icon"
[[ -f $entry ]] || fail "no desktop entry $entry"

# A PNG begins with its signature, then the IHDR chunk with width and height.
header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
[[ ${header:0:16} == 89504e470d0a1a0a ]] || fail "$icon is no PNG"
[[ ${header:32:16} == 0000002000000020 ]] || fail "$icon is not 32 x 32"

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps)"
desktop-file-validate "$entry" || fail "$entry does not validate"

# The entry starts the installed program and shows the installed icon.
key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
[[ $(key Type) == Application ]] || fail "the entry is not an application"
[[ $(key Name) == Vorlanik ]] || fail "the entry is not named Vorlanik"
exec_line=$(key Exec)
[[ ${exec_line%% *} == "$(basename "$program")" ]] || fail "Exec=$exec_line does not start $(basename "$program")"
[[ $(key Icon) == "$(basename "$icon" .png)" ]] || fail "Icon=$(key Icon) is not $(basename "$icon" .png)"

echo "install: passed"
