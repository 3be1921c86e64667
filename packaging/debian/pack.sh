#!/usr/bin/env bash
# Packs the Linux build (configured with the prefix /usr) as a Debian package: the program, its
# Qt desktop module, desktop entry, icons, manual pages and information page (/usr/share/kelvane/)
# from `cmake --install`, plus the package's documents. Depends comes from
# dpkg-shlibdeps over a debian/ folder made in a temporary directory (control, changelog, the
# staged files). Called by ./make-packages, which sets SOURCE_DATE_EPOCH.
# Usage: packaging/debian/pack.sh BUILD_FOLDER VERSION DIST_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
version=$2
dist=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/debian/kelvane

umask 022
DESTDIR="$stage" cmake --install "$build" --strip >&2
docs=$stage/usr/share/doc/kelvane
mkdir -p "$docs" "$stage/DEBIAN"
cp "$here/control" "$work/debian/control"
cat >"$work/debian/changelog" <<CHANGELOG
kelvane ($version) unstable; urgency=medium

  * Release $version.

 -- Kelvane developers <kelvane@example.com>  $(date -R -d "@$SOURCE_DATE_EPOCH")
CHANGELOG
cp "$here/copyright" "$docs/copyright"
gzip -9n <"$work/debian/changelog" >"$docs/changelog.gz"
find "$stage/usr/share/man" -name '*.1' -exec gzip -9n {} +

# The program loads its desktop module itself, so the module is looked at separately.
(
    cd "$work"
    dpkg-shlibdeps -e debian/kelvane/usr/bin/kelvane -e debian/kelvane/usr/lib/kelvane/libkelvane_qt.so
    dpkg-gencontrol -pkelvane -Pdebian/kelvane
) >&2
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$stage" "$dist/kelvane_${version}_amd64.deb" >&2
