#!/usr/bin/env bash
# Packs the page for a static web host: a zip holding one folder, kelvane-VERSION-web/, with
# exactly the page's files as the build assembled them (version filled in): the page, its script,
# style, manifest and service worker, the page's program, the icons, the information page, the
# font and the zip library with their licences; and a read-me for whoever unpacks it (the page
# must be served, not opened from disk). Called by ./make-packages, which sets SOURCE_DATE_EPOCH.
# Usage: packaging/web/pack.sh PAGE_FOLDER VERSION DIST_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
page=$(realpath "$1")
version=$2
dist=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=packaging/zip-support.sh
source "$root/packaging/zip-support.sh"

files=(
    index.html kelvane-page.js kelvane-page.css kelvane-sw.js kelvane.js kelvane.wasm kelvane.webmanifest
    kelvane.png kelvane-192.png kelvane-512.png kelvane-maskable.png kelvane-info.html ipagp.ttf
    ipagp-copyright.txt fflate.js fflate-license.txt heif-licences.txt
)
folder=kelvane-$version-web
mkdir -p "$work/$folder"
names=()
for file in "${files[@]}"; do
    [[ -f "$page/$file" ]] || { echo "no $file in $page" >&2 && exit 1; }
    cp "$page/$file" "$work/$folder/$file"
    names+=("$folder/$file")
done
readme=お読みください.txt
sed "s/@KELVANE_VERSION@/$version/g" "$here/$readme" >"$work/$folder/$readme"
names+=("$folder/$readme")
KelvaneZip "$work" "$dist/kelvane-$version-web.zip" "${names[@]}"
