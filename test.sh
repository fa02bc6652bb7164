#!/usr/bin/env bash
# Installs what is missing, builds lumoView with its tests and runs every test.
source "$(dirname "$0")/scripts/common.sh"

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build -DBUILD_TESTING=ON -DLUMO_BUILD_BENCH=ON
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
