#!/usr/bin/env bash
# Cross-builds the Windows program's libraries into a prefix cached outside the checkout and
# prints that prefix: libjpeg-turbo (with its SIMD code) and FreeType from the same Debian source
# packages, at the same versions, as the machine's native -dev packages, so both builds encode
# and render alike; and GoogleTest with gmock from /usr/src/googletest (libgtest-dev).
#
# The prefix is keyed by the three versions and by what else decides its contents (this script,
# scripts/debian-sources.sh, the toolchain file and the cross-compiler's version, as the first
# 12 digits of their SHA-256):
#   ${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/windows-deps/<jpeg>-<freetype>-<gtest>-<build>/
# and is left alone once complete (it holds a .complete stamp). Runs at once (two checkouts'
# test runs) take a lock per key: the second waits and then finds the prefix complete.
# The source packages are fetched with apt-get source through a private source list and state
# folder under .../windows-deps/apt (scripts/debian-sources.sh), so the machine's apt configuration
# is never touched. Sources and build trees live under
# .../windows-deps/work/<key>/; the build trees are removed after a successful build.
#
# Usage: scripts/windows-deps.sh            build when needed, print the prefix
#        scripts/windows-deps.sh --prefix   only print where the prefix is (or would be)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# shellcheck source=scripts/debian-sources.sh
source "$root/scripts/debian-sources.sh"
NativeVersion() {
    KelvaneSourceVersion "$1" || {
        echo "run scripts/windows-packages.sh first" >&2
        exit 1
    }
}
jpegVersion=$(NativeVersion libjpeg62-turbo-dev)
freetypeVersion=$(NativeVersion libfreetype-dev)
gtestVersion=$(NativeVersion libgtest-dev)
compilerVersion=$(x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -n 1) || compilerVersion=none
buildKey=$(cat "$root/scripts/windows-deps.sh" "$root/scripts/debian-sources.sh" "$toolchain" <(echo "$compilerVersion") |
    sha256sum | cut -c1-12)
key=$jpegVersion-$freetypeVersion-$gtestVersion-$buildKey
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/windows-deps
prefix=$cache/$key

if [[ "${1:-}" == "--prefix" ]]; then
    echo "$prefix"
    exit 0
fi
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

"$root/scripts/windows-packages.sh"
mkdir -p "$cache"
exec 9>"$cache/$key.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi
start=$SECONDS
work=$cache/work/$key
KelvaneSources "$cache" "$work"

KelvaneFetchSource libjpeg-turbo "$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)"
KelvaneFetchSource freetype "$(dpkg-query -W -f='${source:Version}' libfreetype-dev)"

KelvaneLibraryOptions=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVANE_WINDOWS_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
)
rm -rf "$prefix"
# The jpeg62 interface, as Debian's libjpeg62-turbo; the SIMD code is required so a missing
# nasm fails the build instead of silently giving a slower library.
KelvaneBuildLibrary libjpeg-turbo "$work/libjpeg-turbo" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON \
    -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -DCMAKE_ASM_NASM_COMPILER=nasm
KelvaneBuildLibrary freetype "$work/freetype" "${KelvaneFreetypeOptions[@]}"
KelvaneBuildLibrary googletest /usr/src/googletest "${KelvaneGoogleTestOptions[@]}"

rm -rf "$work"/build-*
echo "$jpegVersion $freetypeVersion $gtestVersion $buildKey $compilerVersion" >"$prefix/.complete"
echo "Windows libraries built in $((SECONDS - start)) s: $prefix" >&2
echo "$prefix"
