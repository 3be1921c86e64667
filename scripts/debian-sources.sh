# shellcheck shell=bash
# Fetching Debian's source packages for the cross-built libraries (scripts/library-deps.sh), so
# that every build compiles the very sources the machine's native -dev packages were built from,
# and building them alike:
#   source scripts/debian-sources.sh
#   KelvaneSourceVersion libjpeg62-turbo-dev     # 2.1.5-2: the source version, without epoch
#   KelvaneSources CACHE_FOLDER WORK_FOLDER      # once, before fetching
#   KelvaneFetchSource libjpeg-turbo 1:2.1.5-2   # the exact version (epoch and all); unpacked, with Debian's patches, in WORK/libjpeg-turbo
#   KelvaneLibraryOptions=(...)                  # what every library of the prefix is configured with
#   KelvaneBuildLibrary freetype WORK/freetype "${KelvaneFreetypeOptions[@]}"
#
# apt-get source works through a private source list and state folder under CACHE/apt, so the
# machine's apt configuration is never touched; the deb-src lines name the Debian archives that
# `apt-cache policy` reports. Downloads are kept in CACHE/sources.

# The source version of an installed package, without the epoch (which only orders versions and
# has no place in a file name).
KelvaneSourceVersion() {
    local version
    version=$(dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null) || {
        echo "$1 is not installed" >&2
        return 1
    }
    echo "${version#*:}"
}

# Sets up the private source list for fetching into WORK; call once before KelvaneFetchSource.
KelvaneSources() {
    _kelvaneSourceCache=$1
    _kelvaneSourceWork=$2
    local apt=$_kelvaneSourceCache/apt
    mkdir -p "$_kelvaneSourceWork" "$apt/lists/partial" "$apt/cache/archives/partial"
    # deb-src twins of the Debian archives the machine installs from (other origins are skipped:
    # they may carry no sources, and the libraries must come from Debian's own packages).
    apt-cache policy | awk '
        /^ *[0-9]+ [a-z]+:\/\// && $NF == "Packages" { uri = $2; split($3, parts, "/"); next }
        /^ *release / && uri != "" {
            if ($0 ~ /o=Debian,/) print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " uri " " parts[1] " " parts[2]
            uri = ""
        }' | sort -u >"$apt/sources.list"
    if [[ ! -s "$apt/sources.list" ]]; then
        echo "No Debian archive found in apt-cache policy; cannot fetch source packages" >&2
        return 1
    fi
    _kelvaneAptOptions=(
        -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
        # As root apt downloads as _apt, which cannot enter a private home's cache.
        -o APT::Sandbox::User="$(id -un)"
    )
}

# Fetches (once) and unpacks a source package at an exact version, with Debian's patches applied,
# into WORK/PACKAGE (left alone when it is there already).
KelvaneFetchSource() {
    local package=$1 version=$2 tree=$_kelvaneSourceWork/$1
    [[ -d "$tree" ]] && return
    local apt=$_kelvaneSourceCache/apt download=$_kelvaneSourceCache/sources
    local dsc=$download/${package}_${version#*:}.dsc
    mkdir -p "$download"
    # Builds of other keys share the downloads: one fetches at a time, the next finds the files.
    exec 8>"$download/.lock"
    flock 8
    if [[ ! -f "$dsc" ]]; then
        # The indexes are fetched once; a retry refreshes them for a version newer than they know.
        compgen -G "$apt/lists/*_Sources*" >/dev/null || apt-get "${_kelvaneAptOptions[@]}" update >&2
        (cd "$download" && apt-get "${_kelvaneAptOptions[@]}" source --download-only "$package=$version" >&2) || {
            apt-get "${_kelvaneAptOptions[@]}" update >&2
            (cd "$download" && apt-get "${_kelvaneAptOptions[@]}" source --download-only "$package=$version" >&2)
        } || {
            echo "Source $package $version is not in the archive any more. Upgrade the native" >&2
            echo "package so all builds move to the current version, then run this again." >&2
            return 1
        }
    fi
    exec 8>&-
    rm -rf "$tree.partial"
    dpkg-source --no-check -x "$dsc" "$tree.partial" >&2
    mv "$tree.partial" "$tree"
}

# Configures, builds and installs the CMake project in SOURCE, in WORK/build-NAME, with the
# options every library of the prefix takes (the array KelvaneLibraryOptions: toolchain, prefix,
# build type) and its own.
KelvaneBuildLibrary() { # NAME SOURCE [cmake options]
    local name=$1 source=$2 build=$_kelvaneSourceWork/build-$1
    shift 2
    echo "Building $name" >&2
    rm -rf "$build"
    cmake -S "$source" -B "$build" "${KelvaneLibraryOptions[@]}" "$@" >&2
    cmake --build "$build" -j2 >&2
    cmake --install "$build" >&2
}

# FreeType as every build takes it: static, without the optional libraries it could use (fonts
# here are plain TrueType and OpenType files), but with the prefix's zlib, which libpng needs too:
# without one FreeType compiles in its own copy of zlib, whose symbols clash with it. Build zlib
# first and name it with ZLIB_INCLUDE_DIR and ZLIB_LIBRARY.
KelvaneFreetypeOptions=(
    -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
)
# GoogleTest with gmock, installed, without its own tests (from /usr/src/googletest).
KelvaneGoogleTestOptions=(-DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_build_tests=OFF)
