#!/usr/bin/env bash
# Builds the page and the picture generator, makes the pictures, and times the page in headless
# Chromium with bench/web-page.py, which writes its table into bench/RESULTS.md between its page
# result markers.
# Usage: bench/web-page.sh [RUNS]   (RUNS per picture after the first, default 5; median reported)
# Environment: KELVANE_BENCH_DIR    work folder for the generated pictures (default $TMPDIR/kelvane-bench)
#              KELVANE_BENCH_SIZES  dropped pictures, in megapixels (default "1 24")
#              KELVANE_BENCH_CHOSEN picked in the file chooser, one run each (default "300"; "" for none)
#              KELVANE_BENCH_BUILD  the native build folder (default build-bench)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/jobs.sh
source "$repo/scripts/jobs.sh"
runs=${1:-5}
build=${KELVANE_BENCH_BUILD:-$repo/build-bench}
web=$repo/build-web
work=${KELVANE_BENCH_DIR:-${TMPDIR:-/tmp}/kelvane-bench}
sizes=${KELVANE_BENCH_SIZES:-"1 24"}
chosen=${KELVANE_BENCH_CHOSEN-300}

"$repo/scripts/packages.sh" libbenchmark-dev
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target kelvane_bench_picture >/dev/null
if [[ ! -f $web/CMakeCache.txt ]]; then
    "$repo/run-tests" --web -R WebProgramSize >/dev/null # installs, builds the libraries, configures
fi
NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs cmake --build "$web" --target kelvane_page >/dev/null

mkdir -p "$work"
# shellcheck source=bench/pictures.sh
source "$repo/bench/pictures.sh"
for mp in $sizes $chosen; do (cd "$work" && BenchJpeg "baseline-${mp}mp.jpg" "$mp"); done

exec /usr/bin/python3 "$repo/bench/web-page.py" --page "$web/page" --pictures "$work" \
    --sizes "$sizes" --chosen "$chosen" --runs "$runs" --results "$repo/bench/RESULTS.md"
