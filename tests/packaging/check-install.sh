#!/usr/bin/env bash
# Checks what `cmake --install` puts into a prefix: the icon in every size of the icon theme, the
# English and the Japanese manual page (the saved name's ～ shown in a UTF-8 locale, "~" where the
# terminal has no such character), and a --help that speaks of the installed program, not of the
# source tree it was built in.
# Usage: tests/packaging/check-install.sh BUILD_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/packaging/check-support.sh
source "$here/check-support.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kelvane.png
    [[ "$(file -b "$icon")" == "PNG image data, $size x $size,"* ]] || Fail "no $size-pixel icon at $icon"
done

# ManPage LOCALE PAGE: the page as man shows it in LOCALE, 80 columns wide.
ManPage() { LANG=$1 LC_ALL=$1 MANWIDTH=80 man -l "$2" 2>/dev/null; }
english=$prefix/share/man/man1/kelvane.1
japanese=$prefix/share/man/ja/man1/kelvane.1
[[ -f "$english" && -f "$japanese" ]] || Fail "the manual pages are not installed"
[[ "$(ManPage C.UTF-8 "$english")" == *"Tessaro(OS9) ～ NAME.jpg"* ]] || Fail "the English page lacks the saved name"
[[ "$(ManPage C "$english")" == *"Tessaro(OS9) ~ NAME.jpg"* ]] || Fail "the English page in the C locale loses ～"
# C.UTF-8 is on every Debian system; the page loads groff's Japanese rules itself.
ja=$(ManPage C.UTF-8 "$japanese")
[[ "$ja" == *"「Tessaro(OS9) ～ 名前.jpg」"* ]] || Fail "the Japanese page lacks the saved name: $ja"
for option in -h --help -V --version; do
    [[ "$ja" == *"$option"* ]] || Fail "the Japanese page does not name $option"
done
# A line end is a space to groff: no space may fall between two Japanese characters.
if grep -P '[\p{Han}\p{Hiragana}\p{Katakana}ー、。] [\p{Han}\p{Hiragana}\p{Katakana}ー]' <<<"$ja"; then
    Fail "the Japanese page has a space between two Japanese characters"
fi

help=$("$prefix/bin/kelvane" --help)
[[ "$help" == *"使い方: kelvane 画像ファイル"* && "$help" == *"デスクトップでは"* && "$help" == *"man kelvane"* ]] ||
    Fail "the installed --help does not speak of the installed program: $help"
[[ "$help" != *"./run-tests"* && "$help" != *"ソースの置き場所"* ]] ||
    Fail "the installed --help speaks of the source tree: $help"
[[ "$("$prefix/bin/kelvane" -h)" == "$help" ]] || Fail "-h is not --help"
echo "cmake --install: icons, manual pages and --help as expected"
