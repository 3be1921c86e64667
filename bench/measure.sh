# Measuring one command's run, and the medians of several, and writing a table into the results.
# Sourced by compare.sh, png.sh, heif.sh and colour.sh, which set $run to kelvane_bench_run.

# One run of a command: appends "wall_ms cpu_ms peak_kb status" to the file named first.
measure() {
    local log=$1
    shift
    rm -f timing.txt peak.txt
    "$run" timing.txt /usr/bin/time -f %M -o peak.txt "$@" 2>/dev/null </dev/null >/dev/null || true
    echo "$(cat timing.txt 2>/dev/null || echo "0 0 1") $(tail -n1 peak.txt 2>/dev/null || echo 0)" \
        | awk '{ print $1, $2, $4, $3 }' >> "$log"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median of column C (1 wall, 2 CPU, 3 peak) over the successful runs in LOG.
column_median() { awk -v c="$2" '$4 == 0 { print $c }' "$1" | median; }
failures() { awk '$4 != 0' "$1" | wc -l; }

# Puts TABLE between the lines BEGIN and END of the results file RESULTS (which must hold them).
write_between() {
    local results=$1 begin=$2 end=$3 table=$4
    awk -v begin="$begin" -v end="$end" -v table="$table" '
        $0 == begin { print; print table; skip = 1; next }
        $0 == end { skip = 0 }
        !skip { print }' "$results" >"$results.new"
    mv "$results.new" "$results"
    echo "written: $results" >&2
}
