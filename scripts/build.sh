#!/usr/bin/env bash
# Configures and builds a build folder; make decides what is stale.
# The folder is configured afresh whenever the options differ from those it was configured with,
# or a library prefix among them (-D…_PREFIX=…) was rebuilt: a cache kept from before would go on
# finding and linking the libraries of the old prefix.
#   --program  builds only the program and its desktop module (./kelvane), quietly: what cmake
#              and make say goes to BUILD_DIR/.kelvane-build.log and is shown only when they fail
#   --tests    the folder must have its test suite: a folder configured before the test packages
#              were installed (./kelvane on a fresh machine) is configured again, and finds them
# Usage: scripts/build.sh [--program] [--tests] BUILD_DIR [cmake options ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/jobs.sh
source "$root/scripts/jobs.sh"
program=no
tests=no
while [[ "${1:-}" == --* ]]; do
    case $1 in
        --program) program=yes ;;
        --tests) tests=yes ;;
        *) echo "build.sh: unknown option $1" >&2 && exit 2 ;;
    esac
    shift
done
dir=$1
shift

log=/dev/stderr
if [[ $program == yes ]]; then
    mkdir -p "$dir"
    log=$dir/.kelvane-build.log
    : >"$log"
fi
# Run COMMAND ...: runs it with its output going to the log; a quiet build shows the log when it fails.
Run() {
    if [[ $program == yes ]]; then
        "$@" >>"$log" 2>&1 || { cat "$log" >&2 && return 1; }
    else
        "$@" >&2
    fi
}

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
    [[ $program == yes ]] && echo "Building the program in $dir (once; later runs build only what changed)" >&2
    Run cmake "${fresh[@]}" -S "$root" -B "$dir" "$@"
    echo "$key" >"$stamp"
elif [[ $tests == yes ]] && ! grep -qx 'KELVANE_TESTS_CONFIGURED:INTERNAL=ON' "$dir/CMakeCache.txt"; then
    Run cmake -S "$root" -B "$dir"
elif [[ $program == yes ]] && ! grep -q '/kelvane_program\.dir$' "$dir/CMakeFiles/TargetDirectories.txt"; then
    # A folder generated before that target existed knows no rule for it yet.
    Run cmake -S "$root" -B "$dir"
fi
if [[ $program == yes ]]; then
    Run cmake --build "$dir" --target kelvane_program
else
    Run cmake --build "$dir"
fi
