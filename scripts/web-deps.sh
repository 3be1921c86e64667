#!/usr/bin/env bash
# Builds the WebAssembly program's libraries into a prefix cached outside the checkout and prints
# that prefix: libjpeg-turbo (its portable code, patched to round as its x86 SIMD code does:
# scripts/web/libjpeg-turbo-sse2-rounding.patch) and FreeType from the same Debian source
# packages, at the same versions, as the machine's native -dev packages, so that every build
# encodes, decodes and renders alike; and GoogleTest with gmock from /usr/src/googletest.
#
# The prefix is keyed by the three versions, emscripten's, and the build's own files (this
# script, scripts/debian-sources.sh, the patch, the toolchain file):
#   ${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/web-deps/<jpeg>-<freetype>-<gtest>-<emscripten>-<hash>/
# and is left alone once complete (it holds a .complete stamp). Source packages are fetched as
# for the Windows build (scripts/debian-sources.sh); sources and build trees live under
# .../web-deps/work/<key>/, and are removed after a successful build.
#
# Usage: scripts/web-deps.sh            build when needed, print the prefix
#        scripts/web-deps.sh --prefix   only print where the prefix is (or would be)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/emscripten-wasm32.cmake
patchFile=$root/scripts/web/libjpeg-turbo-sse2-rounding.patch

# shellcheck source=scripts/debian-sources.sh
source "$root/scripts/debian-sources.sh"
NativeVersion() {
    KelvaneSourceVersion "$1" || {
        echo "run scripts/web-packages.sh first" >&2
        exit 1
    }
}
jpegVersion=$(NativeVersion libjpeg62-turbo-dev)
freetypeVersion=$(NativeVersion libfreetype-dev)
gtestVersion=$(NativeVersion libgtest-dev)
emscriptenVersion=$(NativeVersion emscripten)
recipe=$(cat "$0" "$root/scripts/debian-sources.sh" "$patchFile" "$toolchain" | sha256sum | cut -c1-12)
key=$jpegVersion-$freetypeVersion-$gtestVersion-$emscriptenVersion-$recipe
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/web-deps
prefix=$cache/$key

if [[ "${1:-}" == "--prefix" ]]; then
    echo "$prefix"
    exit 0
fi
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

"$root/scripts/web-packages.sh"
# emcc's JavaScript tools need acorn and friends, which Debian keeps here; a node that is not
# Debian's does not look there by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
start=$SECONDS
work=$cache/work/$key
KelvaneSources "$cache" "$work"
KelvaneFetchSource libjpeg-turbo "$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)"
KelvaneFetchSource freetype "$(dpkg-query -W -f='${source:Version}' libfreetype-dev)"
if [[ ! -f "$work/libjpeg-turbo/.kelvane-patched" ]]; then
    patch -d "$work/libjpeg-turbo" -p1 --forward <"$patchFile" >&2
    touch "$work/libjpeg-turbo/.kelvane-patched"
fi

KelvaneLibraryOptions=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVANE_WEB_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
)
rm -rf "$prefix"
# The jpeg62 interface, as Debian's libjpeg62-turbo; no SIMD code exists for WebAssembly.
KelvaneBuildLibrary libjpeg-turbo "$work/libjpeg-turbo" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF
KelvaneBuildLibrary freetype "$work/freetype" "${KelvaneFreetypeOptions[@]}"
KelvaneBuildLibrary googletest /usr/src/googletest "${KelvaneGoogleTestOptions[@]}" -Dgtest_disable_pthreads=ON

rm -rf "$work"
echo "$jpegVersion $freetypeVersion $gtestVersion emscripten $emscriptenVersion $recipe" >"$prefix/.complete"
echo "WebAssembly libraries built in $((SECONDS - start)) s: $prefix" >&2
echo "$prefix"
