#!/usr/bin/env bash
# Progressive pictures of 24, 96 and 300 megapixels, 4:2:0 and 4:4:4: the whole program's peak
# memory and CPU time against a whole `djpeg -dct float` decode, in one run. The pictures are made
# here (bench/pictures.sh) and never committed. Prints a Markdown table.
# Usage: bench/progressive.sh [RUNS]   (from a folder with room for the pictures, about 400 MB)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
build=${KELVANE_BENCH_BUILD:-$root/build}
cmake -S "$root" -B "$build" -DKELVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target kelvane kelvane_bench_picture >&2
source "$root/bench/pictures.sh"

# One run: "cpu_ms peak_kb" of the command.
measure() {
    /usr/bin/time -f '%U %S %M' -o time.txt "$@" >/dev/null 2>&1 </dev/null || true
    awk '{ printf "%d %d\n", ($1 + $2) * 1000, $3 }' time.txt
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "| picture | kelvane CPU ms | kelvane peak MB | djpeg CPU ms | djpeg peak MB | CPU kelvane ÷ djpeg |"
echo "|---|---|---|---|---|---|"
for mp in 24 96 300; do
    for sampling in 420 444; do
        name=progressive-${mp}mp-$sampling.jpg
        options=(-progressive)
        [[ $sampling == 444 ]] && options+=(-sample 1x1)
        BenchJpeg "$name" "$mp" "${options[@]}"
        rm -f kelvane.log djpeg.log "Tessaro(OS9) ～ $name"
        for ((i = 0; i < runs; i++)); do
            KELVANE_BACKEND=headless KELVANE_CLOCK=10:00 measure "$build/kelvane" "$name" >>kelvane.log
            measure djpeg -dct float -outfile /dev/null "$name" >>djpeg.log
        done
        kc=$(cut -d' ' -f1 kelvane.log | median) km=$(cut -d' ' -f2 kelvane.log | median)
        dc=$(cut -d' ' -f1 djpeg.log | median) dm=$(cut -d' ' -f2 djpeg.log | median)
        awk -v n="$name" -v kc="$kc" -v km="$km" -v dc="$dc" -v dm="$dm" \
            'BEGIN { printf "| %s | %d | %.1f | %d | %.1f | %.2f |\n", n, kc, km / 1024, dc, dm / 1024, kc / dc }'
    done
done
