# Measuring one command's run, and the medians of several, and writing a table into the results.
# Sourced by compare.sh and whole-program.sh, which set $run to kelvane_bench_run.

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

# The table of a whole-program comparison: the machine, then a row for each INPUT and TOOL from
# LOGS/INPUT.TOOL, kelvane's times divided by each other tool's. `runs`, `inputs` and `tools` are
# the caller's; NOTE (may be empty) is a line said below the header.
# Usage: comparison_table LOGS PEER-HEADING [NOTE]
comparison_table() {
    local logs=$1 peer=$2 note=${3:-}
    local machine
    machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores, \
$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(uname -sr)"
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on: $machine; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo "Median of $runs alternating runs per command. Wall and CPU (user + system) in ms; peak resident memory in MB."
    [[ -z $note ]] || echo "$note"
    echo
    echo "| input | tool | wall ms | CPU ms | peak MB | kelvane ÷ $peer (wall / CPU) | failed |"
    echo "|---|---|---:|---:|---:|---:|---:|"
    local file tool log wall cpu peak ratio oursWall oursCpu
    for file in "${inputs[@]}"; do
        oursWall=$(column_median "$logs/$file.kelvane" 1)
        oursCpu=$(column_median "$logs/$file.kelvane" 2)
        for tool in "${tools[@]}"; do
            log="$logs/$file.$tool"
            [[ -f $log ]] || continue # a tool this machine lacks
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
}
