# The benchmarks' pictures: a synthetic photo-like PPM stream (kelvane_bench_picture, built in
# $build) through cjpeg, never stored uncompressed, each made once in the current folder.
# Sourced by compare.sh, web.sh, web-page.sh, png.sh, webp.sh and colour.sh.

# Width and height of a 3:2 picture of about N megapixels.
BenchDimensions() { awk -v mp="$1" 'BEGIN { h = int(sqrt(mp * 1e6 / 1.5)); printf "%d %d\n", int(h * 1.5), h }'; }

# The synthetic photo of about N megapixels streamed through an encoder (reading a PPM on its
# standard input) into the file NAME, unless it is there already.
BenchPicture() { # name megapixels encoder [options]
    local name=$1 mp=$2 width height
    shift 2
    [[ -s $name ]] && return
    read -r width height < <(BenchDimensions "$mp")
    echo "generating $name (${width}x${height})" >&2
    "$build/kelvane_bench_picture" "$width" "$height" | "$@" >"$name.part"
    mv "$name.part" "$name"
}

BenchJpeg() { # name megapixels [cjpeg options]
    local name=$1 mp=$2
    shift 2
    BenchPicture "$name" "$mp" cjpeg -quality 90 "$@"
}
