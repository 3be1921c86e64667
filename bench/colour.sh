#!/usr/bin/env bash
# Times the whole program (headless backend) on a 24-megapixel photo tagged Display P3 beside the
# very same bytes untagged, and writes the table into bench/RESULTS.md between its markers.
# Goal: the tagged run within 1.3× of the untagged one.
# Usage: bench/colour.sh [RUNS]   (RUNS per picture, default 9; median reported)
# Environment: KELVANE_BENCH_DIR    work folder for the generated pictures (default $TMPDIR/kelvane-bench)
#              KELVANE_BENCH_BUILD  the build folder for the headless program (default build-bench)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}
build=${KELVANE_BENCH_BUILD:-$repo/build-bench}
work=${KELVANE_BENCH_DIR:-${TMPDIR:-/tmp}/kelvane-bench}
results="$repo/bench/RESULTS.md"

# shellcheck source=bench/whole-program.sh
source "$repo/bench/whole-program.sh"
PrepareWholeProgramBench
BenchJpeg baseline-24mp.jpg 24

# FILE with PROFILE in one APP2 ICC_PROFILE segment after its start marker.
Tagged() { # file profile output
    local length=$(($(stat -c %s "$2") + 16))
    {
        head -c 2 "$1"
        printf '\xff\xe2'"\\x$(printf %02x $((length >> 8)))\\x$(printf %02x $((length & 255)))"
        printf 'ICC_PROFILE\0\1\1'
        cat "$2"
        tail -c +3 "$1"
    } >"$3.part"
    mv "$3.part" "$3"
}
[[ -s p3-24mp.jpg ]] || Tagged baseline-24mp.jpg "$repo/tests/data/colour/display-p3.icc" p3-24mp.jpg


inputs=(baseline-24mp.jpg p3-24mp.jpg)
rm -rf colour-logs && mkdir colour-logs
for file in "${inputs[@]}"; do cat "$file" >/dev/null; done
# Alternate the pictures run by run, so that the machine's load falls on both alike.
for ((i = 0; i < runs; ++i)); do
    for file in "${inputs[@]}"; do
        measure "colour-logs/$file" env KELVANE_BACKEND=headless KELVANE_ANSWERS=ok "$build/kelvane" "$file"
    done
done

baseWall=$(column_median colour-logs/baseline-24mp.jpg 1)
baseCpu=$(column_median colour-logs/baseline-24mp.jpg 2)
table=$(
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'), load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo "Median of $runs alternating runs. Wall and CPU (user + system) in ms."
    echo
    echo "| input | wall ms | CPU ms | ÷ untagged (wall / CPU) |"
    echo "|---|---:|---:|---:|"
    for file in "${inputs[@]}"; do
        wall=$(column_median "colour-logs/$file" 1)
        cpu=$(column_median "colour-logs/$file" 2)
        ratio=$(awk -v a="$wall" -v b="$baseWall" -v c="$cpu" -v d="$baseCpu" 'BEGIN { printf "%.2f / %.2f", a / b, c / d }')
        echo "| $file | $wall | $cpu | $ratio |"
    done
)
echo "$table"

begin='<!-- colour.sh results begin -->'
end='<!-- colour.sh results end -->'
grep -qF "$begin" "$results" || printf '\n## Colour profiles (bench/colour.sh)\n\nA 24 MP photo (baseline 4:2:0) untagged and with the Display P3 profile of the tests: only the\nframed crop is converted, so the goal is the tagged run within 1.3x of the untagged one.\n\n%s\n%s\n' "$begin" "$end" >>"$results"
write_between "$results" "$begin" "$end" "$table"
