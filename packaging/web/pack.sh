#!/usr/bin/env bash
# Packs the page for a static web host: a zip holding one folder, kelvane-VERSION-web/, with
# exactly the page's files as the build assembled them (version filled in): the page, its script,
# style and service worker, the page's program, the icon, the information page, and the font with
# its licence. Called by ./make-packages, which sets SOURCE_DATE_EPOCH.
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
    index.html kelvane-page.js kelvane-page.css kelvane-sw.js kelvane.js kelvane.wasm kelvane.png
    kelvane-info.html ipagp.ttf ipagp-copyright.txt
)
folder=kelvane-$version-web
mkdir -p "$work/$folder"
names=()
for file in "${files[@]}"; do
    [[ -f "$page/$file" ]] || { echo "no $file in $page" >&2 && exit 1; }
    cp "$page/$file" "$work/$folder/$file"
    names+=("$folder/$file")
done
KelvaneZip "$work" "$dist/kelvane-$version-web.zip" "${names[@]}"
