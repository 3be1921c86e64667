#!/usr/bin/env bash
# Times the whole program (headless backend) on a 12 MP HEIC laid out as an iPhone lays it out
# (4032 × 3024 in a grid of 512 × 512 tiles) against a full decode of the same file by vips
# (`vips copy in.heic out.v`) and by heif-convert (to PNG), and writes the table into
# bench/RESULTS.md between its HEIF result markers.
# Usage: bench/heif.sh [RUNS]   (RUNS per command, default 5; median reported)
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
PrepareWholeProgramBench libvips-tools libheif-examples netpbm python3-pil

# The synthetic photo, cut into tiles that heif-enc (x265, quality 80) encodes one by one, put
# together as a grid by the test pictures' own writer (tests/data/heif/make-variants.py).
heic=heic-12mp-grid.heic
if [[ ! -s $heic ]]; then
    echo "generating $heic (4032x3024, 512x512 tiles)" >&2
    "$build/kelvane_bench_picture" 4032 3024 | pnmtopng >heic-source.png
    /usr/bin/python3 - "$repo/tests/data/heif/make-variants.py" heic-source.png "$heic.part" <<'PYTHON'
import importlib.util, sys, tempfile
from PIL import Image
spec = importlib.util.spec_from_file_location("variants", sys.argv[1])
variants = importlib.util.module_from_spec(spec)
spec.loader.exec_module(variants)
source = Image.open(sys.argv[2]).convert("RGB")
padded = Image.new("RGB", (4096, 3072))
padded.paste(source, (0, 0))
with tempfile.TemporaryDirectory() as scratch:
    tiles = variants.tiles_of(padded, 512, scratch, quality="80")
with open(sys.argv[3], "wb") as f:
    f.write(variants.grid_file(tiles, 8, 6, 512, 512, 4032, 3024))
PYTHON
    rm -f heic-source.png
    mv "$heic.part" "$heic"
fi

inputs=("$heic")
tools=(kelvane vips heif-convert)
rm -rf heif-logs && mkdir heif-logs
for file in "${inputs[@]}"; do
    echo "timing $file" >&2
    cat "$file" >/dev/null
    for ((i = 0; i < runs; ++i)); do
        KELVANE_BACKEND=headless KELVANE_ANSWERS=ok measure "heif-logs/$file.kelvane" "$build/kelvane" "$file"
        measure "heif-logs/$file.vips" vips copy "$file" vips-out.v
        measure "heif-logs/$file.heif-convert" heif-convert --quiet "$file" heif-out.png
        rm -f vips-out.v heif-out.png
    done
done

table=$(comparison_table heif-logs tool "Goal: kelvane ≤ 1.1× vips copy (libheif 1.15 decodes the whole picture for any crop).")
echo "$table"

begin='<!-- heif.sh results begin -->'
end='<!-- heif.sh results end -->'
grep -qxF "$begin" "$results" || printf '\n## HEIC, whole program, headless\n\n%s\n%s\n' "$begin" "$end" >>"$results"
write_between "$results" "$begin" "$end" "$table"
