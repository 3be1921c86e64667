#!/usr/bin/env bash
# Makes sure the Debian packages for the Windows build and its Wine test runs are installed:
# the mingw-w64 cross compiler (posix threads: the win32 variant has no std::mutex), nasm for
# libjpeg-turbo's SIMD code, Wine, the Japanese locale and font, and the tools that fetch and
# unpack Debian's source packages for the cross-built libraries; Python and DejaVu build the
# font files of the test prefix that looks like a real PC (tests/win32/real-pc.sh).
# As root, installs the missing ones with apt-get; otherwise prints the exact command and stops.
# Usage: scripts/windows-packages.sh [extra-package ...]
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev mingw-w64-tools
    cmake make nasm dpkg-dev xz-utils debian-archive-keyring
    wine wine64 locales fonts-ipafont-gothic
    python3 fonts-dejavu-core
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libwebp-dev libgif-dev libfreetype-dev liblcms2-dev libgtest-dev libgmock-dev
    meson ninja-build libde265-dev libdav1d-dev libheif-dev
    "$@"
)

exec "$(dirname "$0")/apt-install.sh" "${packages[@]}"
