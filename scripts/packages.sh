#!/usr/bin/env bash
# Makes sure the Debian packages that building, running and testing need are installed.
# As root, installs the missing ones with apt-get; otherwise prints the exact command and stops.
# Usage: scripts/packages.sh [extra-package ...]
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libjpeg62-turbo-dev libfreetype-dev liblcms2-dev libfontconfig-dev fonts-ipafont-gothic
    qt6-base-dev qt6-qpa-plugins libxcb1-dev
    libgtest-dev libgmock-dev libjpeg-turbo-progs xvfb xauth desktop-file-utils valgrind clang-format git
    fontconfig
    "$@"
)

exec "$(dirname "$0")/apt-install.sh" "${packages[@]}"
