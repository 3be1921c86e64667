#!/usr/bin/env bash
# Makes sure the Debian packages that building, running and testing need are installed.
# As root, installs the missing ones with apt-get; otherwise prints the exact command and stops.
# Usage: scripts/packages.sh [extra-package ...]
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
    qt6-base-dev qt6-qpa-plugins libxcb1-dev
    libgtest-dev libgmock-dev libjpeg-turbo-progs xvfb xauth desktop-file-utils valgrind clang-format git
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends "${missing[@]}" >&2 \
    || { apt-get update >&2 && apt-get install -y --no-install-recommends "${missing[@]}" >&2; }
