#!/usr/bin/env bash
# Packs the cross-built kelvane.exe for Windows users: the per-user installer (kelvane.nsi) and
# the zip to use without installing, which holds one folder with the program, its information
# page and a read-me. The page is the one the build put beside PROGRAM.exe, version filled in.
# Called by ./make-packages, which sets SOURCE_DATE_EPOCH.
# Usage: packaging/windows/pack.sh PROGRAM.exe VERSION DIST_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$(realpath "$1")
page=$(dirname "$program")/kelvane-info.html
[[ -f "$page" ]] || { echo "no information page beside $program" >&2 && exit 1; }
version=$2
dist=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=packaging/zip-support.sh
source "$root/packaging/zip-support.sh"

x86_64-w64-mingw32-strip -o "$work/kelvane.exe" "$program"
estimatedKb=$((($(stat -c %s "$work/kelvane.exe") + $(stat -c %s "$page") + 1023) / 1024))
"$here/japanese-language.sh" "$work/language"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAM="$work/kelvane.exe" -DPAGE="$page" \
    -DICON="$root/data/icons/kelvane.ico" -DESTIMATED_KB="$estimatedKb" -DLANGUAGE_FOLDER="$work/language" \
    -DOUTFILE="$dist/kelvane-$version-win64-setup.exe" "$here/kelvane.nsi" >&2

# Notepad shows the read-me right as UTF-8 with a byte-order mark and CRLF line ends.
folder=$work/zip/Kelvane
readme="お読みください.txt"
mkdir -p "$folder"
cp "$work/kelvane.exe" "$folder/kelvane.exe"
cp "$page" "$folder/kelvane-info.html"
{
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/readme-ja.txt"
} >"$folder/$readme"
KelvaneZip "$work/zip" "$dist/kelvane-$version-win64.zip" \
    "Kelvane/kelvane.exe" "Kelvane/kelvane-info.html" "Kelvane/$readme"
