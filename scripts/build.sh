#!/usr/bin/env bash
# Configures and builds a build folder; make decides what is stale.
# The folder is configured afresh whenever the options differ from those it was configured with,
# or a library prefix among them (-D…_PREFIX=…) was rebuilt: a cache kept from before would go on
# finding and linking the libraries of the old prefix.
# Usage: scripts/build.sh BUILD_DIR [cmake options ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift

# What the configuration depends on: the options, and the stamp of each prefix they name.
ConfigurationKey() {
    local option
    printf '%s\n' "$root" "$@"
    for option in "$@"; do
        if [[ "$option" =~ ^-D[A-Z_]*PREFIX(:[A-Z]+)?=(.+)$ && -f "${BASH_REMATCH[2]}/.complete" ]]; then
            cat "${BASH_REMATCH[2]}/.complete"
        fi
    done
}
key=$(ConfigurationKey "$@" | sha256sum | cut -d' ' -f1)
stamp=$dir/.kelvane-configured
if [[ ! -f "$dir/CMakeCache.txt" || ! -f "$stamp" || "$(cat "$stamp")" != "$key" ]]; then
    rm -f "$stamp"
    fresh=()
    [[ -f "$dir/CMakeCache.txt" ]] && fresh=(--fresh)
    cmake "${fresh[@]}" -S "$root" -B "$dir" "$@" >&2
    echo "$key" >"$stamp"
fi
cmake --build "$dir" -j2 >&2
