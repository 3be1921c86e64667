#!/usr/bin/env bash
# Makes sure the Debian packages that building and running the program need are installed, and
# with --tests those that the test suite needs besides (./run-tests). As root, installs the
# missing ones with apt-get; otherwise prints the exact command and stops.
# Usage: scripts/packages.sh [--tests] [extra-package ...]
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libwebp-dev libgif-dev libfreetype-dev liblcms2-dev libfontconfig-dev fonts-ipafont-gothic fontconfig
    libheif-dev libde265-dev libdav1d-dev
    qt6-base-dev qt6-qpa-plugins qt6-wayland libxcb1-dev libglib2.0-dev libwayland-dev
    xdg-utils
)
if [[ "${1:-}" == "--tests" ]]; then
    shift
    packages+=(
        libgtest-dev libgmock-dev libjpeg-turbo-progs xvfb xauth desktop-file-utils valgrind clang-format git
        man-db file python3-pil weston
    )
fi
packages+=("$@")

exec "$(dirname "$0")/apt-install.sh" "${packages[@]}"
