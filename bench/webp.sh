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

"$repo/scripts/packages.sh" webp time libbenchmark-dev
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target kelvane kelvane_bench_picture kelvane_bench_run >/dev/null

mkdir -p "$work"
cd "$work"
run="$build/kelvane_bench_run"
# shellcheck source=bench/pictures.sh
source "$repo/bench/pictures.sh"
# shellcheck source=bench/measure.sh
source "$repo/bench/measure.sh"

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

machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores, \
$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
table=$(
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on: $machine; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo "Median of $runs alternating runs per command. Wall and CPU (user + system) in ms; peak resident memory in MB."
    echo
    echo "| input | tool | wall ms | CPU ms | peak MB | kelvane ÷ dwebp (wall / CPU) | failed |"
    echo "|---|---|---:|---:|---:|---:|---:|"
    for file in "${inputs[@]}"; do
        oursWall=$(column_median "webp-logs/$file.kelvane" 1)
        oursCpu=$(column_median "webp-logs/$file.kelvane" 2)
        for tool in "${tools[@]}"; do
            log="webp-logs/$file.$tool"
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

begin='<!-- webp.sh results begin -->'
end='<!-- webp.sh results end -->'
grep -qxF "$begin" "$results" || printf '\n## WebP, whole program, headless\n\n%s\n%s\n' "$begin" "$end" >>"$results"
write_between "$results" "$begin" "$end" "$table"
