#!/usr/bin/env bash
# Checks the Windows zip (the program without installation): one Kelvane folder holding exactly
# the program, its information page with the version filled in (the program opens it from beside
# itself) and the read-me, which tells of the page.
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
printf '%s\n' "Kelvane/kelvane.exe" "Kelvane/kelvane-info.html" "Kelvane/お読みください.txt" |
    LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/contents" || Fail "the zip holds other files than the program, its page and the read-me"

mkdir "$work/unpacked"
(cd "$work/unpacked" && LC_ALL=C.UTF-8 bsdtar -xf "$zip")
ExpectVersionedPage "$work/unpacked/Kelvane/kelvane-info.html" "$version"
grep -q 'kelvane-info\.html' "$work/unpacked/Kelvane/お読みください.txt" ||
    Fail "the read-me does not tell of the information page"
echo "Windows zip: the program, its information page and the read-me as expected"
