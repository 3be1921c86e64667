#!/usr/bin/env bash
# Installs the npm packages of the page and of its tests, as scripts/web/npm/package-lock.json
# pins them: fflate (the page's zip of several frames, copied into the page by the build),
# playwright-core (the installed-app tests, which need Chromium over a pipe) and axe-core (the
# accessibility check). Installed once into ~/.cache/kelvane/web-npm/KEY/, KEY the hash of the
# package files; prints that folder (node_modules/ inside) as its last line.
# Usage: scripts/web-npm.sh
set -euo pipefail
packages=$(cd "$(dirname "$0")/web/npm" && pwd)
key=$(cat "$packages/package.json" "$packages/package-lock.json" | sha256sum | cut -c1-16)
cache=$HOME/.cache/kelvane/web-npm
prefix=$cache/$key
if [[ ! -f "$prefix/.complete" ]]; then
    mkdir -p "$cache"
    work=$(mktemp -d "$cache/.install-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    cp "$packages/package.json" "$packages/package-lock.json" "$work/"
    # No install scripts: these packages need none, and none should run at install time.
    (cd "$work" && npm ci --no-audit --no-fund --ignore-scripts) >&2
    touch "$work/.complete"
    # Another build may have finished the same install meanwhile: either copy is the same.
    mv -T "$work" "$prefix" 2>/dev/null || true
fi
echo "$prefix"
