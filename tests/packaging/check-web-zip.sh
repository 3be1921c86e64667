#!/usr/bin/env bash
# Checks the page's zip: one kelvane-VERSION-web folder holding exactly the page's files, the
# version filled in (information page, read-me, and the service worker, whose cache is named after
# it), every file but the worker and the read-me kept by the worker for offline use, and the
# page's program a WebAssembly module. It then opens the unpacked page in headless Chromium and
# frames a picture with it (tests/web/page_test.py).
# Usage: tests/packaging/check-web-zip.sh kelvane-VERSION-web.zip VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
zip=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/packaging/check-support.sh
source "$here/check-support.sh"

folder=kelvane-$version-web
files=(
    index.html kelvane-page.js kelvane-page.css kelvane-sw.js kelvane.js kelvane.wasm kelvane.webmanifest
    kelvane.png kelvane-192.png kelvane-512.png kelvane-maskable.png kelvane-info.html ipagp.ttf
    ipagp-copyright.txt fflate.js fflate-license.txt heif-licences.txt
)
LC_ALL=C.UTF-8 bsdtar -tf "$zip" | LC_ALL=C sort >"$work/contents"
readme=お読みください.txt
printf "$folder/%s\n" "${files[@]}" "$readme" | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/contents" || Fail "the zip holds other files than the page's"

mkdir "$work/unpacked"
(cd "$work/unpacked" && LC_ALL=C.UTF-8 bsdtar -xf "$zip")
page=$work/unpacked/$folder
ExpectVersionedPage "$page/kelvane-info.html" "$version"
grep -qF "var Version = '$version';" "$page/kelvane-sw.js" ||
    Fail "the service worker's cache is not named after version $version"
grep -qF "Kelvane ブラウザー版 $version" "$page/$readme" || Fail "the read-me does not say version $version"
left=$(grep -rlF '@KELVANE_VERSION@' "$page" || true)
[[ -z "$left" ]] || Fail "the version is not filled in: $left"

# The worker's list of the files it keeps (var Files = [...]): all the page's files but itself.
sed -n '/^var Files = \[/,/\];/p' "$page/kelvane-sw.js" | grep -o "'[^']*'" | tr -d "'" |
    grep -vx '\./' | LC_ALL=C sort >"$work/kept"
[[ -s "$work/kept" ]] || Fail "no list of kept files found in kelvane-sw.js"
printf '%s\n' "${files[@]}" | grep -vx 'kelvane-sw\.js' | LC_ALL=C sort >"$work/keep"
diff -u "$work/keep" "$work/kept" || Fail "the service worker does not keep exactly the page's files"

# A WebAssembly module starts with "\0asm" and version 1.
[[ $(head -c 8 "$page/kelvane.wasm" | od -An -tx1 | tr -d ' \n') == 0061736d01000000 ]] ||
    Fail "kelvane.wasm is not a WebAssembly module"
echo "web zip: the page's files as expected, version $version filled in"

# Debian's python3, which has Selenium (scripts/web-packages.sh), whatever python3 comes first.
/usr/bin/python3 "$root/tests/web/page_test.py" --page "$page" SmokeTest
