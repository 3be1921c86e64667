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

"$repo/scripts/packages.sh" libvips-tools netpbm time libbenchmark-dev
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target kelvane kelvane_bench_picture kelvane_bench_run >/dev/null

mkdir -p "$work"
cd "$work"
run="$build/kelvane_bench_run"
# shellcheck source=bench/pictures.sh
source "$repo/bench/pictures.sh"
# shellcheck source=bench/measure.sh
source "$repo/bench/measure.sh"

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

machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores, \
$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
table=$(
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on: $machine; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo "Median of $runs alternating runs per command. Wall and CPU (user + system) in ms; peak resident memory in MB."
    echo
    echo "| input | tool | wall ms | CPU ms | peak MB | kelvane ÷ vips (wall / CPU) | failed |"
    echo "|---|---|---:|---:|---:|---:|---:|"
    for file in "${inputs[@]}"; do
        oursWall=$(column_median "png-logs/$file.kelvane" 1)
        oursCpu=$(column_median "png-logs/$file.kelvane" 2)
        for tool in "${tools[@]}"; do
            log="png-logs/$file.$tool"
            wall=$(column_median "$log" 1)
            cpu=$(column_median "$log" 2)
            peak=$(column_median "$log" 3)
            ratio="-"
            if [[ $tool != kelvane && $wall != "-" && $oursWall != "-" ]]; then
                ratio=$(awk -v a="$oursWall" -v b="$wall" -v c="$oursCpu" -v d="$cpu" 'BEGIN { printf "%.2f / %.2f", a / b, c / d }')
            fi
            [[ $peak != "-" ]] && peak=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
            echo "| $file | $tool | $wall | $cpu | $peak | $ratio | $(failures "$log") |"
        done
    done
)
echo "$table"

begin='<!-- png.sh results begin -->'
end='<!-- png.sh results end -->'
grep -qxF "$begin" "$results" || printf '\n## PNG, whole program, headless\n\n%s\n%s\n' "$begin" "$end" >>"$results"
write_between "$results" "$begin" "$end" "$table"
