#!/usr/bin/env bash
# Checks the Debian package: its control fields (Depends as dpkg-shlibdeps found it, a Japanese
# font and xdg-utils), that it holds the program, the desktop module, the desktop entry with the
# picture types, the icon in every size of the icon theme, the information page (with the
# version filled in), the manual pages and the documents, that lintian finds no error,
# and that the program unpacked from it frames a picture (headless) with every library it needs
# found and, started without one, offers its own installed page.
# Usage: tests/packaging/check-deb.sh kelvane_VERSION_amd64.deb VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/packaging/check-support.sh
source "$here/check-support.sh"

Field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(Field Package) $(Field Version) $(Field Architecture)" == "kelvane $version amd64" ]] ||
    Fail "control fields: $(Field Package) $(Field Version) $(Field Architecture)"
# A Japanese font and the opener of the information page are needed, not recommended: installed
# without recommendations the program would draw every title as blanks into the saved picture.
for dependency in libjpeg62-turbo libpng16-16 libwebp7 libwebpdemux2 libgif7 libfreetype6 liblcms2-2 libheif1 libfontconfig1 libqt6widgets6 qt6-qpa-plugins xdg-utils \
    'fonts-ipafont-gothic | fonts-ipaexfont-gothic | fonts-noto-cjk'; do
    [[ ", $(Field Depends)," == *", $dependency"[\ ,]* ]] || Fail "Depends lacks $dependency: $(Field Depends)"
done

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for path in ./usr/bin/kelvane ./usr/lib/kelvane/libkelvane_qt.so ./usr/share/kelvane/kelvane-info.html \
    ./usr/share/applications/kelvane.desktop \
    ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/kelvane.png \
    ./usr/share/man/man1/kelvane.1.gz ./usr/share/man/ja/man1/kelvane.1.gz ./usr/share/doc/kelvane/copyright ./usr/share/doc/kelvane/changelog.gz; do
    grep -qxF "$path" "$work/contents" || Fail "not in the package: $path"
done

root=$work/root
dpkg -x "$deb" "$root"
entry=$root/usr/share/applications/kelvane.desktop
desktop-file-validate "$entry" || Fail "desktop entry does not validate"
grep -qx 'Exec=kelvane %F' "$entry" || Fail "desktop entry does not pass the dropped files"
for type in image/jpeg image/bmp; do
    grep -q "^MimeType=.*$type;" "$entry" || Fail "desktop entry not offered for $type"
done
for size in 16 24 32 48 64 128 256; do
    [[ "$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/kelvane.png")" == "PNG image data, $size x $size,"* ]] ||
        Fail "the ${size}x${size} icon is not a $size-pixel PNG"
done
for binary in "$root/usr/bin/kelvane" "$root/usr/lib/kelvane/libkelvane_qt.so"; do
    ! ldd "$binary" | grep 'not found' || Fail "unresolved libraries of $binary"
done

lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
! grep -q '^E:' "$work/lintian" || Fail "lintian reports errors"

[[ "$("$root/usr/bin/kelvane" --version)" == *"$version"* ]] || Fail "--version does not say $version"
mkdir -p "$work/写真"
WritePicture "$work/写真/猫.bmp"
KELVANE_BACKEND=headless "$root/usr/bin/kelvane" "$work/写真/猫.bmp" || Fail "the program exited with status $?"
ExpectJpeg "$work/写真/Tessaro(OS9) ～ 猫.jpg"

# Started without a picture and answered yes, the program opens the page installed with it,
# found from its own place (here the unpacked tree).
page=$(realpath "$root/usr/share/kelvane/kelvane-info.html")
ExpectVersionedPage "$page" "$version"
KELVANE_BACKEND=headless KELVANE_ANSWERS=ok,yes KELVANE_TRACE="$work/trace.jsonl" "$root/usr/bin/kelvane" \
    2>/dev/null || Fail "the program without a picture exited with status $?"
expected="$(FileAddress "$page")?pf=w&sn=kelvane"
[[ "$(OpenedAddresses "$work/trace.jsonl")" == "$expected" ]] ||
    Fail "opened '$(OpenedAddresses "$work/trace.jsonl")', not the installed page $expected"
echo "Debian package: contents, control fields and a run as expected"
