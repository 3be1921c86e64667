#!/usr/bin/env bash
# Prepares the project's Wine prefix (see scripts/windows-wine.sh) and prints where it is;
# --start-server / --stop-server keep one wineserver warm around a test run.
# Usage: scripts/windows-prefix.sh [--start-server | --stop-server]
set -euo pipefail
# shellcheck source=scripts/windows-wine.sh
source "$(dirname "$0")/windows-wine.sh"
[[ "${1:-}" == "--stop-server" ]] || "$(dirname "$0")/windows-packages.sh"
KelvaneWineEnvironment
case "${1:-}" in
    "") KelvaneWinePrefix && echo "$WINEPREFIX" ;;
    --start-server) KelvaneWinePrefix && KelvaneWineServerStart ;;
    --stop-server) KelvaneWineServerStop ;;
    *) echo "usage: $0 [--start-server | --stop-server]" >&2 && exit 2 ;;
esac
