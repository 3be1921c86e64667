#!/usr/bin/env bash
# Times the WebAssembly program under node beside the native program on the same generated
# pictures as compare.sh: the whole headless run, and the decode stage alone (the centred region
# of a baseline JPEG, kelvane_bench_region), and writes the table into bench/RESULTS.md between
# its web result markers.
# Usage: bench/web.sh [RUNS]   (RUNS per command, default 7; median reported)
# Environment: KELVANE_BENCH_DIR   work folder for the generated pictures (default $TMPDIR/kelvane-bench)
#              KELVANE_BENCH_SIZES sizes in megapixels (default "2 24")
#              KELVANE_BENCH_BUILD the native build folder (default build-bench); the WebAssembly
#                                  one is build-web (./run-tests --web)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/jobs.sh
source "$repo/scripts/jobs.sh"
runs=${1:-7}
build=${KELVANE_BENCH_BUILD:-$repo/build-bench}
web=$repo/build-web
work=${KELVANE_BENCH_DIR:-${TMPDIR:-/tmp}/kelvane-bench}
sizes=${KELVANE_BENCH_SIZES:-"2 24"}
results="$repo/bench/RESULTS.md"

"$repo/scripts/packages.sh" libbenchmark-dev
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target kelvane kelvane_bench_picture kelvane_bench_region >/dev/null
if [[ ! -f $web/CMakeCache.txt ]]; then
    "$repo/run-tests" --web -R WebProgramSize >/dev/null # installs, builds the libraries, configures
fi
NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs cmake --build "$web" --target kelvane kelvane_bench_region >/dev/null

mkdir -p "$work"
cd "$work"
# shellcheck source=bench/pictures.sh
source "$repo/bench/pictures.sh"
for mp in $sizes; do BenchJpeg "baseline-${mp}mp.jpg" "$mp"; done

# Median wall time in milliseconds of RUNS whole runs of a command on a fresh copy of a picture.
whole_run() { # picture command...
    local picture=$1 times=() i start end
    shift
    for ((i = 0; i < runs; i++)); do
        rm -rf run && mkdir run && cp "$picture" run/
        start=$(date +%s%N)
        KELVANE_BACKEND=headless KELVANE_CLOCK=10:15 "$@" "run/$picture" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

table="| picture | whole run native | whole run wasm (node) | ratio | decode native | decode wasm | ratio |
|---|---|---|---|---|---|---|"
for mp in $sizes; do
    picture=baseline-${mp}mp.jpg
    nativeRun=$(whole_run "$picture" "$build/kelvane")
    webRun=$(whole_run "$picture" "$repo/scripts/web-node" "$web/kelvane.js")
    nativeDecode=$("$build/kelvane_bench_region" "$picture" "$runs")
    webDecode=$("$repo/scripts/web-node" "$web/kelvane_bench_region.js" "$picture" "$runs")
    table+="
| $mp MP baseline | $nativeRun ms | $webRun ms | $(awk -v a="$webRun" -v b="$nativeRun" 'BEGIN { printf "%.1f×", a / b }') | $nativeDecode ms | $webDecode ms | $(awk -v a="$webDecode" -v b="$nativeDecode" 'BEGIN { printf "%.1f×", a / b }') |"
    rm -rf run
done
echo "$table"

stamp="$(date -u +%Y-%m-%d), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), node $(node --version), emscripten $(dpkg-query -W -f='${Version}' emscripten)"
block="<!-- web-results-start -->
Measured by bench/web.sh ($stamp);
medians of $runs runs. Whole run: wall time of the headless program (for wasm node's own start
and the compilation of kelvane.wasm included); decode: the centred 587×571 region of the file,
in process (kelvane_bench_region).

$table
<!-- web-results-end -->"
if grep -q '<!-- web-results-start -->' "$results"; then
    python3 - "$results" "$block" <<'PY'
import sys
path, block = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8").read()
start = text.index("<!-- web-results-start -->")
end = text.index("<!-- web-results-end -->") + len("<!-- web-results-end -->")
open(path, "w", encoding="utf-8").write(text[:start] + block + text[end:])
PY
else
    printf '\n## The WebAssembly program under node\n\n%s\n' "$block" >>"$results"
fi
