#!/usr/bin/env bash
# Installs what is missing, builds lumoView with its tests and runs every test.
#   ./test.sh          build and run the tests
#   ./test.sh --full   also check the formatting, run the tests again under
#                      AddressSanitizer and UndefinedBehaviorSanitizer, and run each fuzz
#                      target for a few seconds (CI does this)
source "$(dirname "$0")/scripts/common.sh"

full=false
if [ "${1:-}" = "--full" ] || [ "${CI:-}" = "true" ]; then
    full=true
fi

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build -DBUILD_TESTING=ON -DLUMO_BUILD_BENCH=ON
(cd "$BUILD_DIR" && ctest --output-on-failure -j"$(nproc)")

if $full; then
    install_missing clang-format
    echo "== Format check"
    (cd "$ROOT" && git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
        'fuzz/*.cpp' 'fuzz/*.h' | xargs clang-format --dry-run --Werror)
    echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    BUILD_DIR="$ROOT/build-sanitize" build -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DBUILD_TESTING=ON \
        -DLUMO_BUILD_BENCH=OFF
    (cd "$ROOT/build-sanitize" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --output-on-failure -j"$(nproc)")
    echo "== Fuzz targets, a few seconds each on their seeds"
    "$ROOT/scripts/fuzz.sh" 5
fi
