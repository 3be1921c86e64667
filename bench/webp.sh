#!/usr/bin/env bash
# Times the whole program (headless backend) on WebP pictures against a full decode by libwebp's
# own tool (`dwebp -ppm`), and writes the table into bench/RESULTS.md between its WebP result
# markers: a 24 MP lossy and a 24 MP lossless picture, and a 16000 × 8000 lossy one for the
# program's peak memory.
# Usage: bench/webp.sh [RUNS]   (RUNS per command, default 5; median reported)
# Environment: KELVANE_BENCH_DIR    work folder for the generated pictures (default $TMPDIR/kelvane-bench)
#              KELVANE_BENCH_BUILD  the build folder for the headless program (default build-bench)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=${KELVANE_BENCH_BUILD:-$repo/build-bench}
work=${KELVANE_BENCH_DIR:-${TMPDIR:-/tmp}/kelvane-bench}
results="$repo/bench/RESULTS.md"

# shellcheck source=bench/whole-program.sh
source "$repo/bench/whole-program.sh"
PrepareWholeProgramBench webp

# The synthetic photo streamed through cwebp (reading the PPM on its standard input).
BenchWebp() { # name megapixels [cwebp options]
    local name=$1 mp=$2
    shift 2
    BenchPicture "$name" "$mp" cwebp -quiet "$@" -o - -- -
}
BenchWebp webp-24mp.webp 24 -q 80
BenchWebp webp-lossless-24mp.webp 24 -lossless -z 1
# 16000 × 8000 exactly, not 3:2.
if [[ ! -s webp-16000x8000.webp ]]; then
    echo "generating webp-16000x8000.webp" >&2
    "$build/kelvane_bench_picture" 16000 8000 | cwebp -quiet -q 80 -o - -- - >webp-16000x8000.webp.part
    mv webp-16000x8000.webp.part webp-16000x8000.webp
fi

inputs=(webp-24mp.webp webp-lossless-24mp.webp webp-16000x8000.webp)
tools=(kelvane dwebp)
rm -rf webp-logs && mkdir webp-logs
for file in "${inputs[@]}"; do
    echo "timing $file" >&2
    cat "$file" >/dev/null
    for ((i = 0; i < runs; ++i)); do
        KELVANE_BACKEND=headless KELVANE_ANSWERS=ok measure "webp-logs/$file.kelvane" "$build/kelvane" "$file"
        measure "webp-logs/$file.dwebp" dwebp -quiet -ppm "$file" -o dwebp-out.ppm
        rm -f dwebp-out.ppm
    done
done

table=$(comparison_table webp-logs dwebp)
echo "$table"

begin='<!-- webp.sh results begin -->'
end='<!-- webp.sh results end -->'
grep -qxF "$begin" "$results" || printf '\n## WebP, whole program, headless\n\n%s\n%s\n' "$begin" "$end" >>"$results"
write_between "$results" "$begin" "$end" "$table"
