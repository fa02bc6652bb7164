#!/usr/bin/env bash
# Installs what is missing, builds lumoView and runs its main job.
source "$(dirname "$0")/scripts/common.sh"

install_missing "${BUILD_PACKAGES[@]}" xdg-utils fonts-noto-cjk
build -DBUILD_TESTING=OFF -DLUMO_BUILD_BENCH=OFF

# Report the sample log and open the newest day's page in the browser.
"$BUILD_DIR/app/lumoview-cli" report "$ROOT/examples/sample-log.txt" --open
