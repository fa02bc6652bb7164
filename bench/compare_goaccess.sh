#!/usr/bin/env bash
# Times GoAccess writing its HTML report and lumoView writing its report pages on the same
# synthetic records: an Apache combined log for GoAccess, the Shift-JIS log for lumoView.
# They run alternately; the medians and their ratio are printed, with each one's peak memory.
#
#   bench/compare_goaccess.sh [LINES [RUNS]]      (default 1000000 lines, 5 runs each)
#
# Needs a build with the benchmarks (build/, or BUILD_DIR); installs goaccess and GNU time
# when they are missing.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

LINES="${1:-1000000}"
RUNS="${2:-5}"
install_missing "${BENCH_PACKAGES[@]}"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/lumo-vs-goaccess.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# lumoView works on the application folder its program lives in.
mkdir -p "$WORK/app"
cp "$BUILD_DIR/app/lumoview-cli" "$BUILD_DIR/app/tablehtml.ini" "$BUILD_DIR/app/newpage.html" \
    "$BUILD_DIR/app/crawlers.txt" "$WORK/app/"

echo "Writing $LINES records..."
"$BUILD_DIR/bench/lumo_generate_log" "$LINES" "$WORK/log.txt" "$WORK/access.log"
echo "Shift-JIS log: $(du -m "$WORK/log.txt" | cut -f1) MiB; combined log: $(du -m "$WORK/access.log" | cut -f1) MiB"

# run NAME COMMAND...: runs the command, appends "seconds peak-KiB" to $WORK/NAME.
run() {
    local name="$1"
    shift
    sync # the writes of the run before do not slow this one down
    /usr/bin/time -f '%e %M' -o "$WORK/one" "$@" >/dev/null 2>"$WORK/err" || { cat "$WORK/err" >&2; exit 1; }
    cat "$WORK/one" >>"$WORK/$name"
}

for ((i = 1; i <= RUNS; i++)); do
    rm -f "$WORK/goaccess.html"
    run goaccess goaccess "$WORK/access.log" --log-format=COMBINED --no-global-config --no-progress \
        -o "$WORK/goaccess.html"
    # A full report each time: no pages, nothing kept from the report before.
    rm -rf "$WORK/app/html" "$WORK/app/ReportPages.txt" "$WORK/app/ReportOverview.bin"
    run lumoview "$WORK/app/lumoview-cli" report "$WORK/log.txt"
    echo "run $i: goaccess $(tail -1 "$WORK/goaccess" | cut -d' ' -f1) s, lumoView $(tail -1 "$WORK/lumoview" | cut -d' ' -f1) s"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
g=$(cut -d' ' -f1 "$WORK/goaccess" | median)
l=$(cut -d' ' -f1 "$WORK/lumoview" | median)
gm=$(cut -d' ' -f2 "$WORK/goaccess" | median)
lm=$(cut -d' ' -f2 "$WORK/lumoview" | median)
echo "GoAccess:  median $g s, peak $((${gm%.*} / 1024)) MiB"
echo "lumoView:  median $l s, peak $((${lm%.*} / 1024)) MiB (load + report)"
awk -v l="$l" -v g="$g" 'BEGIN { printf "lumoView / GoAccess: %.2f\n", l / g }'
