# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# Debian packages the build and the tests need.
BUILD_PACKAGES=(
    g++ cmake make pkg-config
    libcurl4-openssl-dev libarchive-dev libsecret-1-dev libcpp-httplib-dev
    qt6-base-dev
    libgtest-dev libgmock-dev
)

# What only the tests need: a keyring to store a password in, a real browser, the validators
# of the desktop entry, the metainfo and the manual pages, and the Debian package's tools
# (dpkg-shlibdeps reads the package's dependencies from the programs; CPack finds them with file).
TEST_PACKAGES=(gnome-keyring dbus chromium desktop-file-utils appstream man-db dpkg-dev file)

# What scripts/screenshots.sh needs: a virtual screen, a window manager, a tray, a way to
# click and to take pictures, and the browser and font of the pages.
SCREENSHOT_PACKAGES=(xvfb openbox trayer xdotool scrot chromium fonts-noto-cjk qt6-qpa-plugins)

# What bench/compare_goaccess.sh needs: the program it compares with, and GNU time.
BENCH_PACKAGES=(goaccess time)

# What the fuzz targets need (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing PACKAGE...: apt-get installs those not installed yet.
install_missing() {
    local missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# build [CMAKE_ARGS...]
build() {
    local launcher=()
    # A developer's ccache, when installed, shortens rebuilds; the build never needs it.
    if command -v ccache > /dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" > /dev/null
    cmake --build "$BUILD_DIR" -j"$(nproc)"
}
