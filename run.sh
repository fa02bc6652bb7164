#!/usr/bin/env bash
# Installs what is missing, builds lumoView and starts it in the desktop's tray.
source "$(dirname "$0")/scripts/common.sh"

install_missing "${BUILD_PACKAGES[@]}" qt6-qpa-plugins qt6-translations-l10n xdg-utils fonts-noto-cjk
build -DBUILD_TESTING=OFF -DLUMO_BUILD_BENCH=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # No desktop session: show what lumoView does with the sample log instead.
    echo "No desktop session: reporting the sample log with lumoview-cli."
    exec "$BUILD_DIR/app/lumoview-cli" report "$ROOT/examples/sample-log.txt"
fi
exec "$BUILD_DIR/app/lumoview"
