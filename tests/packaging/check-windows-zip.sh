#!/usr/bin/env bash
# Checks the Windows zip (the program without installation): one Kelvane folder holding exactly
# the program, the DLLs it loads (libheif, libde265) with their licence texts, its information page
# with the version filled in (the program opens it from beside itself) and the read-me, which
# tells of the page; the program and the DLLs import nothing but Windows' own DLLs and each other
# (no mingw runtime DLL, which a user would not have).
# Usage: tests/packaging/check-windows-zip.sh kelvane-VERSION-win64.zip VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/packaging/check-support.sh
source "$here/check-support.sh"

# The names are stored as UTF-8 (pack.sh): read them so.
LC_ALL=C.UTF-8 bsdtar -tf "$zip" | LC_ALL=C sort >"$work/contents"
printf '%s\n' "Kelvane/kelvane.exe" "Kelvane/libheif.dll" "Kelvane/libde265.dll" "Kelvane/kelvane-info.html" \
    "Kelvane/お読みください.txt" "Kelvane/licenses/libheif-COPYING.txt" "Kelvane/licenses/libde265-COPYING.txt" \
    "Kelvane/licenses/dav1d-COPYING.txt" |
    LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/contents" ||
    Fail "the zip holds other files than the program, its DLLs and licences, its page and the read-me"

mkdir "$work/unpacked"
(cd "$work/unpacked" && LC_ALL=C.UTF-8 bsdtar -xf "$zip")
ExpectVersionedPage "$work/unpacked/Kelvane/kelvane-info.html" "$version"
for binary in kelvane.exe libheif.dll libde265.dll; do
    x86_64-w64-mingw32-objdump -p "$work/unpacked/Kelvane/$binary" | sed -n 's/^\tDLL Name: //p' |
        grep -viE '^(advapi32|kernel32|user32|gdi32|shell32|shlwapi|ole32|msvcrt|libheif|libde265)\.dll$' &&
        Fail "$binary imports a DLL that Windows does not have"
done
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$work/unpacked/Kelvane/licenses/libheif-COPYING.txt" &&
    grep -q 'GNU GENERAL PUBLIC LICENSE' "$work/unpacked/Kelvane/licenses/libde265-COPYING.txt" ||
    Fail "the LGPL libraries' licence texts are not the full LGPL and GPL"
grep -q 'kelvane-info\.html' "$work/unpacked/Kelvane/お読みください.txt" ||
    Fail "the read-me does not tell of the information page"
echo "Windows zip: the program, its DLLs and licences, its information page and the read-me as expected"
