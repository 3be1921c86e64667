#!/usr/bin/env bash
# Times the whole program (headless backend) on generated pictures against djpeg, vips and
# ImageMagick, and writes the table into bench/RESULTS.md between its result markers.
# Usage: bench/compare.sh [RUNS]   (RUNS per command, default 7; median reported)
# Environment: KELVANE_BENCH_DIR  work folder for the generated pictures (default $TMPDIR/kelvane-bench)
#              KELVANE_BENCH_SIZES sizes in megapixels of the baseline series (default "2 24 96 300")
#              KELVANE_QT_BUILD     a build folder holding kelvane and libkelvane_qt.so (desktop first frame)
#              KELVANE_BENCH_BUILD  the build folder for the headless program and the benchmarks (default build-bench)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/jobs.sh
source "$repo/scripts/jobs.sh"
runs=${1:-7}
build=${KELVANE_BENCH_BUILD:-$repo/build-bench}
work=${KELVANE_BENCH_DIR:-${TMPDIR:-/tmp}/kelvane-bench}
sizes=${KELVANE_BENCH_SIZES:-"2 24 96 300"}
qtBuild=${KELVANE_QT_BUILD:-$repo/build-qt}
results="$repo/bench/RESULTS.md"

"$repo/scripts/packages.sh" libvips-tools imagemagick time libbenchmark-dev
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target kelvane kelvane_bench kelvane_bench_picture kelvane_bench_run >/dev/null

mkdir -p "$work"
cd "$work"
run="$build/kelvane_bench_run"
# Debian's ImageMagick, not whatever else answers to "convert" on the path.
magick=/usr/bin/convert-im6.q16
[[ -x $magick ]] || magick=/usr/bin/convert

# --- Inputs: a synthetic photo-like PPM stream through cjpeg, never stored uncompressed --------
# shellcheck source=bench/pictures.sh
source "$repo/bench/pictures.sh"
for mp in $sizes; do BenchJpeg "baseline-${mp}mp.jpg" "$mp"; done
BenchJpeg small.jpg 0.6
BenchJpeg progressive-24mp.jpg 24 -progressive
BenchJpeg restart-24mp.jpg 24 -restart 1
[[ -s bitmap-24mp.bmp ]] || { BenchJpeg baseline-24mp.jpg 24; djpeg -bmp -outfile bitmap-24mp.bmp baseline-24mp.jpg; }

# The region the program shows: the centred 587×571 crop of the content area.
crop_of() { # width height -> "x y"
    echo $((($1 - 587) / 2)) $((($2 - 571) / 2))
}
picture_size() { # file -> "width height"
    case $1 in
        *.bmp) od -An -t u4 -j 18 -N 8 "$1" | awk '{ print $1, ($2 > 2^31 ? 2^32 - $2 : $2) }' ;;
        *) rdjpgcom -verbose "$1" | sed -n 's/^JPEG image is \([0-9]*\)w \* \([0-9]*\)h.*/\1 \2/p' ;;
    esac
}

# shellcheck source=bench/measure.sh
source "$repo/bench/measure.sh"

rm -rf logs && mkdir logs
tools=(kelvane djpeg-full djpeg-crop vips magick)
run_tool() { # tool file x y
    local tool=$1 file=$2 x=$3 y=$4
    case $tool in
        kelvane) KELVANE_BACKEND=headless KELVANE_ANSWERS=ok measure "logs/$file.$tool" "$build/kelvane" "$file" ;;
        djpeg-full) measure "logs/$file.$tool" djpeg -dct float -outfile /dev/null "$file" ;;
        djpeg-crop) measure "logs/$file.$tool" djpeg -dct float -crop "587x571+$x+$y" -outfile /dev/null "$file" ;;
        vips) measure "logs/$file.$tool" vips crop "$file" "vips-out.jpg[Q=80]" "$x" "$y" 587 571 ;;
        magick) measure "logs/$file.$tool" "$magick" "$file" -crop "587x571+$x+$y" +repage -quality 80 magick-out.jpg ;;
    esac
}

inputs=(small.jpg)
for mp in $sizes; do inputs+=("baseline-${mp}mp.jpg"); done
inputs+=(progressive-24mp.jpg restart-24mp.jpg bitmap-24mp.bmp)

for file in "${inputs[@]}"; do
    read -r width height < <(picture_size "$file")
    read -r x y < <(crop_of "$width" "$height")
    echo "timing $file (${width}x${height}, crop at $x,$y)" >&2
    # Warm the page cache, then alternate the tools run by run.
    cat "$file" >/dev/null
    for ((i = 0; i < runs; ++i)); do
        for tool in "${tools[@]}"; do
            [[ $tool == djpeg* && $file == *.bmp ]] && continue
            run_tool "$tool" "$file" "$x" "$y"
        done
    done
done

# --- Start-up: which shared objects a headless run maps ---------------------------------------
qtLibraries=$(KELVANE_BACKEND=headless KELVANE_ANSWERS=ok LD_DEBUG=files "$build/kelvane" small.jpg 2>&1 \
    | grep -c 'file=.*libQt' || true)

# --- Desktop: time from start to the first shown frame (Qt module under Xvfb) ----------------
firstFrame="not measured: no Qt module in $qtBuild"
if [[ -x $qtBuild/kelvane && -f $qtBuild/libkelvane_qt.so ]] && command -v xvfb-run >/dev/null; then
    cat > first-frame.sh <<'EOF'
#!/usr/bin/env bash
# Starts the program on the desktop and prints the milliseconds until its window is shown.
program=$1 picture=$2
rm -f trace.jsonl
start=$(date +%s%N)
KELVANE_BACKEND=qt KELVANE_TRACE=trace.jsonl "$program" "$picture" >/dev/null 2>&1 &
pid=$!
for ((i = 0; i < 5000; ++i)); do
    if grep -q '"visible":true' trace.jsonl 2>/dev/null; then
        echo $((($(date +%s%N) - start) / 1000000))
        break
    fi
    sleep 0.001
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
EOF
    chmod +x first-frame.sh
    frames=$(for ((i = 0; i < runs; ++i)); do xvfb-run -a ./first-frame.sh "$qtBuild/kelvane" small.jpg || true; done)
    firstFrame="$(echo "$frames" | median) ms (median of $runs; program from $qtBuild)"
fi

# --- Report -----------------------------------------------------------------------------------
table=$(
    comparison_table logs tool "Ratios: kelvane ÷ peer (wall / CPU). Failed runs are counted in the last column."
    echo
    echo "Qt libraries mapped by a headless run (LD_DEBUG=files): $qtLibraries."
    echo "Desktop run, start to first shown frame (xvfb-run): $firstFrame."
)
echo "$table"

begin='<!-- compare.sh results begin -->'
end='<!-- compare.sh results end -->'
[[ -f $results ]] || printf '# Benchmark results\n\n%s\n%s\n' "$begin" "$end" > "$results"
write_between "$results" "$begin" "$end" "$table"
