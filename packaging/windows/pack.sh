#!/usr/bin/env bash
# Packs the cross-built kelvane.exe for Windows users: the per-user installer (kelvane.nsi) and
# the zip to use without installing, which holds one folder with the program, the DLLs it loads
# (libheif.dll, libde265.dll), their licence texts in licenses/, its information page and a
# read-me. The page and the DLLs are the ones the build put beside PROGRAM.exe (version filled
# in); the licence texts come from the library prefix (scripts/library-deps.sh windows).
# Called by ./make-packages, which sets SOURCE_DATE_EPOCH.
# Usage: packaging/windows/pack.sh PROGRAM.exe VERSION DIST_FOLDER LIBRARY_PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$(realpath "$1")
page=$(dirname "$program")/kelvane-info.html
[[ -f "$page" ]] || { echo "no information page beside $program" >&2 && exit 1; }
version=$2
dist=$(realpath "$3")
libraries=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=packaging/zip-support.sh
source "$root/packaging/zip-support.sh"

x86_64-w64-mingw32-strip -o "$work/kelvane.exe" "$program"
# The LGPL libraries stay DLLs that a user can replace; their symbols are not needed to run them.
dlls=(libheif.dll libde265.dll)
for dll in "${dlls[@]}"; do
    x86_64-w64-mingw32-strip -o "$work/$dll" "$(dirname "$program")/$dll"
done
# libheif's and libde265's full LGPL-3 (with the GPL-3 it builds on) and dav1d's BSD licence.
licences=()
mkdir "$work/licenses"
for library in libheif libde265 dav1d; do
    cp "$libraries/share/licenses/$library/COPYING" "$work/licenses/$library-COPYING.txt"
    licences+=("$library-COPYING.txt")
done
estimatedKb=$((($(cat "$work/kelvane.exe" "$page" "${dlls[@]/#/$work/}" "$work"/licenses/* | wc -c) + 1023) / 1024))
"$here/japanese-language.sh" "$work/language"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAM="$work/kelvane.exe" -DPAGE="$page" \
    -DICON="$root/data/icons/kelvane.ico" -DPROGRAM_FOLDER="$work" -DESTIMATED_KB="$estimatedKb" -DLANGUAGE_FOLDER="$work/language" \
    -DOUTFILE="$dist/kelvane-$version-win64-setup.exe" "$here/kelvane.nsi" >&2

# Notepad shows the read-me right as UTF-8 with a byte-order mark and CRLF line ends.
folder=$work/zip/Kelvane
readme="お読みください.txt"
mkdir -p "$folder"
cp "$work/kelvane.exe" "$folder/kelvane.exe"
cp "$page" "$folder/kelvane-info.html"
mkdir "$folder/licenses"
for dll in "${dlls[@]}"; do
    cp "$work/$dll" "$folder/$dll"
done
for licence in "${licences[@]}"; do
    cp "$work/licenses/$licence" "$folder/licenses/$licence"
done
{
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/readme-ja.txt"
} >"$folder/$readme"
KelvaneZip "$work/zip" "$dist/kelvane-$version-win64.zip" \
    "Kelvane/kelvane.exe" "${dlls[@]/#/Kelvane/}" "Kelvane/kelvane-info.html" "Kelvane/$readme" \
    "${licences[@]/#/Kelvane/licenses/}"
