#!/usr/bin/env bash
# Times the whole program (headless backend) on PNG pictures against a full decode by vips
# (`vips copy in.png out.v`, its own uncompressed format), and writes the table into
# bench/RESULTS.md between its PNG result markers.
# Usage: bench/png.sh [RUNS]   (RUNS per command, default 5; median reported)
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
PrepareWholeProgramBench libvips-tools netpbm

# The synthetic photo streamed through pnmtopng (libpng's adaptive row filters, zlib level 6).
BenchPng() { # name megapixels [pnmtopng options]
    local name=$1 mp=$2
    shift 2
    BenchPicture "$name" "$mp" pnmtopng "$@"
}
BenchPng png-24mp.png 24
BenchPng png-interlaced-24mp.png 24 -interlace
BenchPng png-100mp.png 100

inputs=(png-24mp.png png-interlaced-24mp.png png-100mp.png)
tools=(kelvane vips)
rm -rf png-logs && mkdir png-logs
for file in "${inputs[@]}"; do
    echo "timing $file" >&2
    cat "$file" >/dev/null
    for ((i = 0; i < runs; ++i)); do
        KELVANE_BACKEND=headless KELVANE_ANSWERS=ok measure "png-logs/$file.kelvane" "$build/kelvane" "$file"
        measure "png-logs/$file.vips" vips copy "$file" vips-out.v
        rm -f vips-out.v
    done
done

table=$(comparison_table png-logs vips)
echo "$table"

begin='<!-- png.sh results begin -->'
end='<!-- png.sh results end -->'
grep -qxF "$begin" "$results" || printf '\n## PNG, whole program, headless\n\n%s\n%s\n' "$begin" "$end" >>"$results"
write_between "$results" "$begin" "$end" "$table"
