#!/usr/bin/env bash
# Makes sure the Debian packages for the WebAssembly build and its node test runs are installed:
# emscripten (with its clang, lld, binaryen and prebuilt system libraries), node, the tools that
# fetch, unpack and patch Debian's source packages for the libraries (meson and ninja for dav1d;
# the native -dev packages whose versions the libraries are built at), the Japanese font the
# program is shipped with, the browsers that the page's tests drive (Chromium, its driver and
# Selenium, and Pillow to read its screenshots; WebKit's driver and MiniBrowser under Xvfb), and
# npm for the page's and the tests' npm packages (scripts/web-npm.sh).
# As root, installs the missing ones with apt-get; otherwise prints the exact command and stops.
# Usage: scripts/web-packages.sh [extra-package ...]
set -euo pipefail

packages=(
    emscripten cmake make dpkg-dev xz-utils patch debian-archive-keyring fonts-ipafont-gothic
    chromium chromium-driver python3-selenium python3-pil webkit2gtk-driver xvfb xauth
    libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev zlib1g-dev libwebp-dev libgif-dev libfreetype-dev liblcms2-dev libgtest-dev libgmock-dev
    meson ninja-build libheif-dev libde265-dev libdav1d-dev
    "$@"
)
# Any node of version 18 or later serves (the machine may have one that is not Debian's).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

exec "$(dirname "$0")/apt-install.sh" "${packages[@]}"
