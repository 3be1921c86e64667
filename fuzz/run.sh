#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer, UBSan) and runs each for
# SECONDS (default 60), seeded from the public test pictures and our fixtures. Prints each target's
# executions and any crash, timeout, leak or out-of-memory input; exits 1 when there was one.
# KELVANE_FUZZ_SEED fixes libFuzzer's random seed, so that a run from a fresh corpus mutates the
# same way every time (CI's, whose findings then come from the change under test); unset, each run
# explores anew.
# Usage: fuzz/run.sh [SECONDS] [TARGET ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/jobs.sh
source "$root/scripts/jobs.sh"
seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_bitmap_file fuzz_jpeg fuzz_jpeg_multiscan fuzz_png fuzz_webp fuzz_gif fuzz_heif fuzz_colour_profile fuzz_command_line fuzz_file_names)

"$root/scripts/packages.sh" clang libclang-rt-14-dev
dir="$root/build-fuzz"
# Configured every time (quick once configured): a Makefile from before a target was added knows
# no rule for it.
cmake -S "$root" -B "$dir" -DKELVANE_FUZZ=ON -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >&2
cmake --build "$dir" --target "${targets[@]}" >&2

# The libraries' own known leaks, as in the test runs.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt}
seedOption=()
[[ -n "${KELVANE_FUZZ_SEED:-}" ]] && seedOption=(-seed="$KELVANE_FUZZ_SEED")

external="$root/tests/data/external"
fixtures="$root/tests/data/fuzz"
seeds_of() {
    case $1 in
    fuzz_bitmap_file)
        echo "$external/bmpsuite/b $external/bmpsuite/g $external/bmpsuite/q $external/bmpsuite/x"
        echo "$external/corpus/bmp $fixtures/bmp" ;;
    fuzz_jpeg | fuzz_jpeg_multiscan) echo "$external/corpus/jpeg $fixtures/jpeg $root/tests/data/orientation $root/tests/data/colour" ;;
    fuzz_png) echo "$external/libpng/pngsuite $external/libpng/testpngs $root/tests/data/png" ;;
    fuzz_webp) echo "$external/libwebp $external/pillow/webp $root/tests/data/webp" ;;
    fuzz_gif) echo "$external/giflib $external/pillow/gif $root/tests/data/gif" ;;
    fuzz_heif) echo "$external/libheif $root/tests/data/heif" ;;
    fuzz_colour_profile) echo "$root/fuzz/seeds/colour_profile" ;;
    fuzz_command_line) echo "$root/fuzz/seeds/command_line" ;;
    fuzz_file_names) echo "$root/fuzz/seeds/file_names" ;;
    esac
}
max_len_of() {
    case $1 in
    fuzz_bitmap_file | fuzz_jpeg | fuzz_jpeg_multiscan | fuzz_png | fuzz_webp | fuzz_gif | fuzz_colour_profile) echo 65536 ;;
    fuzz_heif) echo 262144 ;; # libheif's example.heic is 700 KB: its first tiles are enough
    *) echo 1024 ;;
    esac
}

status=0
for target in "${targets[@]}"; do
    corpus="$dir/fuzz/corpus/$target"
    artifacts="$dir/fuzz/artifacts"
    log="$dir/fuzz/logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    seeds=()
    for seed in $(seeds_of "$target"); do
        [[ -d "$seed" ]] && seeds+=("$seed")
    done
    before=$(ls "$artifacts" | wc -l)
    set +e
    "$dir/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -max_len="$(max_len_of "$target")" -print_final_stats=1 "${seedOption[@]}" \
        -artifact_prefix="$artifacts/$target-" "$corpus" "${seeds[@]}" >"$log" 2>&1
    code=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    units=$(ls "$corpus" | wc -l)
    if [[ $code -eq 0 ]]; then
        echo "$target: ${runs:-?} executions in $seconds s, corpus $units inputs, no crash"
    else
        status=1
        echo "$target: FAILED after ${runs:-?} executions (exit $code); log $log"
        grep -E "^==[0-9]+==ERROR|SUMMARY|ALARM|out-of-memory|runtime error" "$log" | head -5 | sed 's/^/    /'
        ls -t "$artifacts" | head -$(( $(ls "$artifacts" | wc -l) - before )) | sed "s|^|    input: $artifacts/|"
    fi
done
exit $status
