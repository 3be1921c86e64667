#!/usr/bin/env bash
# Builds the libraries of the Windows program or of the WebAssembly program into a prefix cached
# outside the checkout and prints that prefix: libjpeg-turbo, libpng, libwebp, giflib, FreeType and
# Little CMS 2 from the same Debian source packages, at the same versions, as the machine's native
# -dev packages, so that every build encodes, decodes, renders and converts colour alike (Little
# CMS and giflib through their source lists, scripts/lcms2/CMakeLists.txt and
# scripts/giflib/CMakeLists.txt); zlib for libpng and FreeType; and GoogleTest with gmock from
# /usr/src/googletest.
#   windows   mingw-w64; libjpeg-turbo with its SIMD code; and libheif with libde265 (HEIC) and
#             dav1d (AVIF), libheif and libde265 as DLLs, libde265 locking in the process
#             (scripts/windows/libde265-slim-locks.patch)
#   web       emscripten; libjpeg-turbo's portable code, patched to round as its x86 SIMD code
#             does (scripts/web/libjpeg-turbo-sse2-rounding.patch); and libheif with libde265 and
#             dav1d (meson, scripts/web/emscripten-meson.ini), static, decoders only, portable
#             code, no threads (scripts/web/libheif-wasm.patch)
#
# The prefix is keyed by the library versions, by the compiler (the cross-compiler's version line;
# emscripten's package version) and by what else decides its contents (this script,
# scripts/debian-sources.sh, the toolchain file, the patches), as the first 12 digits of their
# SHA-256:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/windows-deps/<jpeg>-<freetype>-<gtest>-<png>-<lcms2>-<webp>-<gif>-<de265>-<dav1d>-<heif>-<build>/
#   ${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/web-deps/<jpeg>-<freetype>-<gtest>-<png>-<lcms2>-<webp>-<gif>-<emscripten>-<de265>-<dav1d>-<heif>-<build>/
# and is left alone once complete (it holds a .complete stamp). Runs at once (two checkouts' test
# runs) take the key's lock: the second waits and then finds the prefix complete, and no run
# builds in a tree another run is building in. Source packages are fetched with apt-get source
# through a private source list (scripts/debian-sources.sh); sources and build trees live under
# .../work/<key>/ and are removed after a successful build.
#
# Usage: scripts/library-deps.sh windows|web            build when needed, print the prefix
#        scripts/library-deps.sh windows|web --prefix   only print where the prefix is (or would be)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-}
case "$target" in
    windows)
        toolchain=$root/cmake/mingw-w64-x86_64.cmake
        packagesScript=$root/scripts/windows-packages.sh
        patches=()
        heifRecipe=("$root/scripts/windows/libde265-slim-locks.patch")
        ;;
    web)
        toolchain=$root/cmake/emscripten-wasm32.cmake
        packagesScript=$root/scripts/web-packages.sh
        patches=("$root/scripts/web/libjpeg-turbo-sse2-rounding.patch")
        heifRecipe=("$root/scripts/web/emscripten-meson.ini" "$root/scripts/web/libheif-wasm.patch")
        ;;
    *) echo "usage: $0 windows|web [--prefix]" >&2 && exit 2 ;;
esac

# shellcheck source=scripts/debian-sources.sh
source "$root/scripts/debian-sources.sh"
NativeVersion() {
    KelvaneSourceVersion "$1" || {
        echo "run ${packagesScript#"$root"/} first" >&2
        exit 1
    }
}
jpegVersion=$(NativeVersion libjpeg62-turbo-dev)
freetypeVersion=$(NativeVersion libfreetype-dev)
gtestVersion=$(NativeVersion libgtest-dev)
pngVersion=$(NativeVersion libpng-dev)
lcmsVersion=$(NativeVersion liblcms2-dev)
webpVersion=$(NativeVersion libwebp-dev)
gifVersion=$(NativeVersion libgif-dev)
# zlib's source at the one version the archive still holds: Debian's later security update
# (1.2.13.dfsg-1+deb12u1) changed minizip alone, and inflating gives the same bytes in any version.
zlibSource=1:1.2.13.dfsg-1
versions=$jpegVersion-$freetypeVersion-$gtestVersion-$pngVersion-$lcmsVersion-$webpVersion-$gifVersion
if [[ $target == windows ]]; then
    compiler=$(x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -n 1) || compiler=none
else
    compiler=$(NativeVersion emscripten)
    versions+=-$compiler
fi
# The HEIF decoders: libde265 (HEVC), dav1d (AV1) and libheif. The key names the native versions;
# the prefix's share/kelvane/heif-sources.txt names the sources built (see the fetching below).
de265Version=$(NativeVersion libde265-dev)
dav1dVersion=$(NativeVersion libdav1d-dev)
heifVersion=$(NativeVersion libheif-dev)
versions+=-$de265Version-$dav1dVersion-$heifVersion
recipe=$(cat "$0" "$root/scripts/debian-sources.sh" "$toolchain" "${patches[@]}" "${heifRecipe[@]}" \
    "$root/scripts/lcms2/CMakeLists.txt" "$root/scripts/giflib/CMakeLists.txt" <(echo "$compiler") |
    sha256sum | cut -c1-12)
key=$versions-$recipe
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/$target-deps
prefix=$cache/$key

if [[ "${2:-}" == "--prefix" ]]; then
    echo "$prefix"
    exit 0
fi
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

"$packagesScript"
mkdir -p "$cache"
exec 9>"$cache/$key.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi
# emcc's JavaScript tools need acorn and friends, which Debian keeps here; a node that is not
# Debian's does not look there by itself.
[[ $target == web ]] && export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
start=$SECONDS
work=$cache/work/$key
# A run that stopped half-way left its tree: start it again from the sources.
rm -rf "$work"
KelvaneSources "$cache" "$work"
KelvaneFetchSource libjpeg-turbo "$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)"
KelvaneFetchSource freetype "$(dpkg-query -W -f='${source:Version}' libfreetype-dev)"
KelvaneFetchSource libpng1.6 "$(dpkg-query -W -f='${source:Version}' libpng-dev)"
KelvaneFetchSource zlib "$zlibSource"
KelvaneFetchSource lcms2 "$(dpkg-query -W -f='${source:Version}' liblcms2-dev)"
KelvaneFetchSource libwebp "$(dpkg-query -W -f='${source:Version}' libwebp-dev)"
KelvaneFetchSource giflib "$(dpkg-query -W -f='${source:Version}' libgif-dev)"
cp "$root/scripts/lcms2/CMakeLists.txt" "$work/lcms2/CMakeLists.txt"
cp "$root/scripts/giflib/CMakeLists.txt" "$work/giflib/CMakeLists.txt"
for patchFile in "${patches[@]}"; do
    patch -d "$work/libjpeg-turbo" -p1 --forward <"$patchFile" >&2
done

KelvaneLibraryOptions=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
)
if [[ $target == windows ]]; then
    KelvaneLibraryOptions+=(-DKELVANE_WINDOWS_PREFIX="$prefix")
    # The SIMD code is required so a missing nasm fails the build instead of silently giving a
    # slower library.
    jpegSimd=(-DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm)
    gtestOptions=()
    zlibConfigure=(env CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar
        RANLIB=x86_64-w64-mingw32-ranlib CHOST=x86_64-w64-mingw32 ./configure)
    zlibMake=(make)
else
    KelvaneLibraryOptions+=(-DKELVANE_WEB_PREFIX="$prefix")
    # No SIMD code exists for WebAssembly.
    jpegSimd=(-DWITH_SIMD=OFF)
    gtestOptions=(-Dgtest_disable_pthreads=ON)
    # zlib's CMake build fails under emscripten; its configure works.
    zlibConfigure=(emconfigure ./configure)
    zlibMake=(emmake make)
fi
rm -rf "$prefix"
# The jpeg62 interface, as Debian's libjpeg62-turbo.
KelvaneBuildLibrary libjpeg-turbo "$work/libjpeg-turbo" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF \
    "${jpegSimd[@]}"
echo "Building zlib" >&2
(cd "$work/zlib" && "${zlibConfigure[@]}" --static --prefix="$prefix" >&2 && "${zlibMake[@]}" -j2 libz.a >&2 &&
    "${zlibMake[@]}" install >&2)
zlibOptions=(-DZLIB_ROOT="$prefix" -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")
KelvaneBuildLibrary freetype "$work/freetype" "${KelvaneFreetypeOptions[@]}" "${zlibOptions[@]}"
# Static, without its programs and tests. Its SIMD code (SSE2 filters on x86) computes exactly what
# its C code computes, as every PNG filter is exact integer arithmetic.
KelvaneBuildLibrary libpng "$work/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
    -DPNG_TESTS=OFF "${zlibOptions[@]}"
KelvaneBuildLibrary lcms2 "$work/lcms2"
# The libraries alone (libwebp, libwebpdemux), static, one thread: the decoder is never asked for
# threads. Its SIMD code (SSE2 on Windows; none for WebAssembly, where the default leaves it out)
# decodes exactly as its C code does.
KelvaneBuildLibrary libwebp "$work/libwebp" -DBUILD_SHARED_LIBS=OFF -DWEBP_USE_THREAD=OFF \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
    -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF
KelvaneBuildLibrary giflib "$work/giflib"
# libde265's source at the native version when the archive still holds it, else at the one version
# it is known to hold (Debian's later updates patched the parser's bounds checks, not how a valid
# stream decodes: HEVC decoding is exact). The sources built are written down for the licence
# notes.
de265Source=$(dpkg-query -W -f='${source:Version}' libde265-dev)
KelvaneFetchSource libde265 "$de265Source" 2>/dev/null || {
    echo "libde265 $de265Source cannot be fetched; building 1.0.11-1+deb12u2" >&2
    de265Source=1.0.11-1+deb12u2
    KelvaneFetchSource libde265 "$de265Source"
}
heifSources=("libheif $(dpkg-query -W -f='${source:Version}' libheif-dev)" "libde265 $de265Source"
    "dav1d $(dpkg-query -W -f='${source:Version}' libdav1d-dev)")
KelvaneFetchSource dav1d "${heifSources[2]#dav1d }"
KelvaneFetchSource libheif "${heifSources[0]#libheif }"
if [[ $target == web ]]; then
    # The decoders alone, static, with their portable code: libde265 without SSE and without its
    # programs; dav1d without asm and tools, through meson; libheif with both built in, no plugin
    # loading, no encoders, no threads (tiles decoded one after the other on the calling thread).
    patch -d "$work/libheif" -p1 --forward <"$root/scripts/web/libheif-wasm.patch" >&2
    KelvaneBuildLibrary libde265 "$work/libde265" -DBUILD_SHARED_LIBS=OFF -DDISABLE_SSE=ON -DENABLE_SDL=OFF \
        -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
    echo "Building dav1d" >&2
    meson setup "$work/build-dav1d" "$work/dav1d" --cross-file "$root/scripts/web/emscripten-meson.ini" \
        --prefix "$prefix" --libdir lib --buildtype release --default-library static \
        -Denable_asm=false -Denable_tools=false -Denable_tests=false -Denable_examples=false \
        -Dlogging=false -Dxxhash_muxer=disabled >&2
    ninja -C "$work/build-dav1d" -j2 install >&2
    KelvaneBuildLibrary libheif "$work/libheif" -DBUILD_SHARED_LIBS=OFF -DWITH_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DENABLE_PLUGIN_LOADING=OFF -DENABLE_MULTITHREADING_SUPPORT=OFF \
        -DENABLE_PARALLEL_TILE_DECODING=OFF -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF \
        -DWITH_DAV1D=ON -DWITH_DAV1D_PLUGIN=OFF -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF \
        -DWITH_AOM_DECODER=OFF -DWITH_RAV1E=OFF -DWITH_SvtEnc=OFF
fi
KelvaneBuildLibrary googletest /usr/src/googletest "${KelvaneGoogleTestOptions[@]}" "${gtestOptions[@]}"

# libheif and libde265 are LGPL: they are DLLs (bin/libheif.dll, bin/libde265.dll, with import
# libraries in lib/) that a user can replace. -static with --exclude-libs links the mingw runtime
# (winpthread, libgcc, libstdc++) into each DLL without exporting it, so they need no runtime DLLs
# and do not clash with the program's own copy. dav1d (BSD) is static, inside libheif.dll. No
# link time in their headers, as in the program's: the same sources give the same DLLs.
if [[ $target == windows ]]; then
    heifLinkFlags="-static -Wl,--exclude-libs,libpthread.a:libwinpthread.a:libgcc_eh.a:libgcc.a:libstdc++.a"
    heifLinkFlags+=" -Wl,--no-insert-timestamp"
    patch -d "$work/libde265" -p1 --forward <"$root/scripts/windows/libde265-slim-locks.patch" >&2
    # The library alone, with its SSE code as natively (it decodes exactly as its C code does).
    KelvaneBuildLibrary libde265 "$work/libde265" -DBUILD_SHARED_LIBS=ON -DENABLE_SDL=OFF \
        -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF -DCMAKE_SHARED_LINKER_FLAGS="$heifLinkFlags"
    # Static, with its assembly (nasm), through the cross file of its source; without its tools
    # and tests.
    echo "Building dav1d" >&2
    meson setup "$work/build-dav1d" "$work/dav1d" \
        --cross-file "$work/dav1d/package/crossfiles/x86_64-w64-mingw32.meson" \
        --prefix="$prefix" --libdir=lib --buildtype=release -Ddefault_library=static \
        -Denable_asm=true -Denable_tools=false -Denable_tests=false -Denable_examples=false >&2
    ninja -C "$work/build-dav1d" -j2 >&2
    meson install -C "$work/build-dav1d" >&2
    # The decoders alone, built in (no plugins to load, no encoders, examples or gdk-pixbuf
    # loader); deflate-compressed metadata through the prefix's zlib, as the native build has it.
    KelvaneBuildLibrary libheif "$work/libheif" -DBUILD_SHARED_LIBS=ON -DENABLE_PLUGIN_LOADING=OFF \
        -DWITH_EXAMPLES=OFF -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_DAV1D=ON \
        -DWITH_DAV1D_PLUGIN=OFF -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF \
        -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF -DWITH_DEFLATE_HEADER_COMPRESSION=ON "${zlibOptions[@]}" \
        -DCMAKE_SHARED_LINKER_FLAGS="$heifLinkFlags"
    # Their licence texts, which the packages carry beside the DLLs: libheif's and libde265's
    # COPYING hold the full LGPL-3 and the GPL-3 it builds on, dav1d's its BSD licence.
    for library in libheif libde265 dav1d; do
        install -D -m 644 "$work/$library/COPYING" "$prefix/share/licenses/$library/COPYING"
    done
fi

mkdir -p "$prefix/share/kelvane"
printf '%s\n' "${heifSources[@]}" >"$prefix/share/kelvane/heif-sources.txt"

rm -rf "$work"
echo "$target $versions $recipe $compiler" >"$prefix/.complete"
echo "Libraries for $target built in $((SECONDS - start)) s: $prefix" >&2
echo "$prefix"
