# shellcheck shell=bash
# The set-up that the whole-program comparisons share (png.sh, webp.sh, heif.sh, colour.sh):
# sourcing it brings the functions of pictures.sh and measure.sh; PrepareWholeProgramBench
# installs the Debian packages a script names, builds the headless program and the benchmark tools
# in $build (Release), makes the work folder $work the current folder and sets $run (the
# measuring runner). Needs repo, build and work set.
#   source "$repo/bench/whole-program.sh"
#   PrepareWholeProgramBench [PACKAGE ...]
# shellcheck source=bench/pictures.sh
source "$repo/bench/pictures.sh"
# shellcheck source=bench/measure.sh
source "$repo/bench/measure.sh"

PrepareWholeProgramBench() {
    "$repo/scripts/packages.sh" time libbenchmark-dev "$@"
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" -j2 --target kelvane kelvane_bench_picture kelvane_bench_run >/dev/null
    mkdir -p "$work"
    cd "$work"
    run="$build/kelvane_bench_run"
}
