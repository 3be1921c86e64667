#!/usr/bin/env bash
# Checks the Debian packages that scripts/packages.sh asks for: the program's alone for ./kelvane
# (no test tool among them), and with --tests every tool the suite uses besides.
# Usage: tests/scripts/check-package-lists.sh SOURCE_FOLDER
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The script as it is, beside an installer that only lists what it was asked for.
cp "$source/scripts/packages.sh" "$work/packages.sh"
printf '#!/bin/sh\nprintf "%%s\\n" "$@"\n' >"$work/apt-install.sh"
chmod +x "$work/packages.sh" "$work/apt-install.sh"
program=$("$work/packages.sh")
tests=$("$work/packages.sh" --tests extra-tool)

Fail() { echo "FAIL: $*" >&2 && exit 1; }
Has() { grep -qx -- "$2" <<<"$1"; }
for package in build-essential cmake libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic \
    qt6-base-dev qt6-qpa-plugins xdg-utils; do
    Has "$program" "$package" || Fail "./kelvane does not install $package"
    Has "$tests" "$package" || Fail "./run-tests does not install $package"
done
for package in libgtest-dev libgmock-dev valgrind clang-format xvfb xauth desktop-file-utils libjpeg-turbo-progs \
    man-db weston; do
    ! Has "$program" "$package" || Fail "./kelvane installs the test tool $package"
    Has "$tests" "$package" || Fail "./run-tests does not install $package"
done
Has "$tests" extra-tool || Fail "an extra package is not passed on"
echo "package lists: the program's alone, and the tests' besides"
