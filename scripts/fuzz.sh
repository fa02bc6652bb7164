#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for a bounded time, starting from its seeds in fuzz/corpus.
#   scripts/fuzz.sh [SECONDS]    seconds per target (default 60)
# Inputs the targets generate are kept in build-fuzz/corpus/, findings in build-fuzz/findings/.
# Exits 1 when a target found a fault.
source "$(dirname "$0")/common.sh"

seconds="${1:-60}"
TARGETS=(fuzz_log_line fuzz_settings fuzz_link_search fuzz_archive fuzz_shift_jis fuzz_overview_snapshot)
FUZZ_DIR="$ROOT/build-fuzz"

install_missing "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$FUZZ_DIR" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= -DLUMO_BUILD_FUZZ=ON \
    -DLUMO_BUILD_SHELL=OFF -DBUILD_TESTING=OFF -DLUMO_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build "$FUZZ_DIR" -j"$(nproc)" --target "${TARGETS[@]}"

failed=()
for target in "${TARGETS[@]}"; do
    corpus="$FUZZ_DIR/corpus/$target"
    findings="$FUZZ_DIR/findings"
    mkdir -p "$corpus" "$findings"
    log="$FUZZ_DIR/$target.log"
    # A fault, a leak, an input that runs over 10 s or 2 GiB ends the run as a finding.
    if "$FUZZ_DIR/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" "$corpus" "$ROOT/fuzz/corpus/$target" \
        > "$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
        echo "$target: $runs executions in ${seconds} s, no finding"
    else
        echo "$target: FINDING (see $log and $findings/)"
        tail -n 30 "$log"
        failed+=("$target")
    fi
done
[ "${#failed[@]}" -eq 0 ] || exit 1
