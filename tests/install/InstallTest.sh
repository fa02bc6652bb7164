#!/usr/bin/env bash
# InstallTest.sh BUILD SOURCE VERSION APP_ID
# Installs the build into a temporary DESTDIR under /usr, checks what lands where, runs the
# installed lumoview-cli with HOME and the XDG folders in the temporary folder, validates
# the desktop entry, the metainfo and the manual pages, then builds the Debian package and
# lists its files.
set -uo pipefail

BUILD=$1 SOURCE=$2 VERSION=$3 APP_ID=$4
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
ROOT=$TMP/root
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
expect_file() {
    for f in "$@"; do [ -f "$f" ] || fail "missing $f"; done
}
expect_in() { # TEXT NEEDLE WHAT
    grep -qF -- "$2" <<< "$1" || fail "$3: '$2' not found"
}

# --- cmake --install -------------------------------------------------------------------
DESTDIR=$ROOT cmake --install "$BUILD" --prefix /usr > "$TMP/install.log" 2>&1 || {
    cat "$TMP/install.log"
    fail "cmake --install"
    exit 1
}
U=$ROOT/usr
expect_file "$U/bin/lumoview-cli" "$U/share/lumoview/tablehtml.ini" "$U/share/lumoview/newpage.html" \
    "$U/share/applications/$APP_ID.desktop" "$U/share/metainfo/$APP_ID.metainfo.xml" \
    "$U/share/icons/hicolor/scalable/apps/lumoview.svg" \
    "$U/share/man/man1/lumoview.1" "$U/share/man/man1/lumoview-cli.1" \
    "$U/lib/systemd/user/lumoview-download.service" "$U/lib/systemd/user/lumoview-download.timer"
for size in 16 22 24 32 48 64 128 256; do
    png=$U/share/icons/hicolor/${size}x${size}/apps/lumoview.png
    expect_file "$png"
    file "$png" 2> /dev/null | grep -q "$size x $size" || fail "$png is not $size x $size"
done
# Every shipped file of templates/ is installed.
for f in "$SOURCE"/templates/*; do cmp -s "$f" "$U/share/lumoview/$(basename "$f")" || fail "share/lumoview lacks $f"; done
has_tray=false
[ -x "$BUILD/app/lumoview" ] && has_tray=true && expect_file "$U/bin/lumoview"

# The service names the installed program; the timer runs every morning and catches up.
service=$(cat "$U/lib/systemd/user/lumoview-download.service")
expect_in "$service" "ExecStart=/usr/bin/lumoview-cli download yesterday" "service"
expect_in "$service" "StandardOutput=journal" "service"
timer=$(cat "$U/lib/systemd/user/lumoview-download.timer")
expect_in "$timer" "OnCalendar=*-*-* 07:05:00" "timer"
expect_in "$timer" "Persistent=true" "timer"
expect_in "$timer" "WantedBy=timers.target" "timer"

# --- validators ------------------------------------------------------------------------
desktop-file-validate "$U/share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
desktop=$(cat "$U/share/applications/$APP_ID.desktop")
for key in "Name[ja]=" "Comment[ja]=" "Categories=" "Icon=lumoview" "StartupNotify=false" "Exec=lumoview"; do
    expect_in "$desktop" "$key" "desktop entry"
done
appstreamcli validate --no-net "$U/share/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
metainfo=$(cat "$U/share/metainfo/$APP_ID.metainfo.xml")
for part in '<summary xml:lang="ja">' '<p xml:lang="ja">' '<screenshot type="default">' \
    "<release version=\"$VERSION\"" "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>"; do
    expect_in "$metainfo" "$part" "metainfo"
done

# The manual pages format without a warning; lumoview-cli's names every command and option
# of its --help, the exit statuses, the files and the crontab line.
for page in lumoview lumoview-cli; do
    LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -E UTF-8 -l "$U/share/man/man1/$page.1" > "$TMP/$page.txt" 2> "$TMP/$page.err"
    [ -s "$TMP/$page.err" ] && fail "man $page: $(cat "$TMP/$page.err")"
done
manual=$(cat "$TMP/lumoview-cli.txt")
help=$("$U/bin/lumoview-cli" --help)
for word in $(grep -oE '^  [a-z]+ ' <<< "$help") $(grep -oE -- '--[a-z-]+' <<< "$help" | sort -u); do
    expect_in "$manual" "$word" "man lumoview-cli (from --help)"
done
for part in "EXIT STATUS" "FILES" "XDG_DATA_HOME" "5 7 * * * /usr/bin/lumoview-cli download yesterday" \
    "systemctl --user enable --now lumoview-download.timer" "ConnectIndo.txt" "Lumoview.ini" "AllLog.txt"; do
    expect_in "$manual" "$part" "man lumoview-cli"
done

# --- the installed programs ------------------------------------------------------------
run_installed() { # PROGRAM ARGS...: with HOME and the XDG folders inside $TMP, no desktop
    env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$TMP/home" XDG_DATA_HOME="$TMP/data" \
        XDG_CONFIG_HOME="$TMP/config" "$@"
}
[ "$(run_installed "$U/bin/lumoview-cli" --version)" = "lumoview-cli $VERSION" ] || fail "lumoview-cli --version"
$has_tray && { [ "$(run_installed "$U/bin/lumoview" --version)" = "lumoview $VERSION" ] || fail "lumoview --version"; }

# Both programs name the same folder, and naming it creates nothing.
APP=$TMP/data/lumoview
expect_in "$(run_installed "$U/bin/lumoview-cli" --help)" "Application folder: $APP" "lumoview-cli --help"
$has_tray && expect_in "$(run_installed "$U/bin/lumoview" --help)" "Application folder: $APP" "lumoview --help"
[ -e "$APP" ] && fail "--help created the application folder"

# The first report creates the folder with the templates, says so, and writes its pages there.
run_installed "$U/bin/lumoview-cli" report "$SOURCE/examples/sample-log.txt" > "$TMP/out" 2> "$TMP/err" ||
    fail "installed report: $(cat "$TMP/err")"
expect_in "$(cat "$TMP/err")" "$APP" "first run's message"
expect_in "$(cat "$TMP/out")" "$APP/html/" "summary"
for f in "$U"/share/lumoview/*; do cmp -s "$f" "$APP/$(basename "$f")" || fail "not copied: $f"; done
ls "$APP"/html/*.html > /dev/null 2>&1 || fail "no pages in $APP/html"
[ "$(stat -c %a "$APP")" = 700 ] || fail "$APP is not the user's alone"
[ -e "$TMP/root/usr/bin/html" ] && fail "pages written beside the installed program"
# An edited template is kept; a second run says nothing more.
echo "<!-- mine -->" >> "$APP/newpage.html"
run_installed "$U/bin/lumoview-cli" report "$SOURCE/examples/sample-log.txt" > /dev/null 2> "$TMP/err2" ||
    fail "second report"
[ -s "$TMP/err2" ] && fail "second run printed: $(cat "$TMP/err2")"
grep -q "<!-- mine -->" "$APP/newpage.html" || fail "edited template replaced"
# Without XDG_DATA_HOME: ~/.local/share/lumoview.
expect_in "$(env -i PATH=/usr/bin:/bin HOME="$TMP/home" "$U/bin/lumoview-cli" --help)" \
    "Application folder: $TMP/home/.local/share/lumoview" "default data folder"

# --- the Debian package ----------------------------------------------------------------
# cpack first builds the "preinstall" target, which is up to date after the build that
# comes before the tests; then it installs into its own folder below $TMP/pkg.
arch=$(dpkg --print-architecture)
deb=$TMP/pkg/lumoview_${VERSION}_$arch.deb
cpack --config "$BUILD/CPackConfig.cmake" -B "$TMP/pkg" > "$TMP/cpack.log" 2>&1 || {
    cat "$TMP/cpack.log"
    fail "cpack"
}
if [ -f "$deb" ]; then
    contents=$(dpkg-deb -c "$deb")
    for f in ./usr/bin/lumoview-cli ./usr/share/lumoview/tablehtml.ini ./usr/share/lumoview/newpage.html \
        "./usr/share/applications/$APP_ID.desktop" "./usr/share/metainfo/$APP_ID.metainfo.xml" \
        ./usr/share/icons/hicolor/48x48/apps/lumoview.png ./usr/share/man/man1/lumoview-cli.1 \
        ./usr/lib/systemd/user/lumoview-download.timer ./usr/lib/systemd/user/lumoview-download.service; do
        expect_in "$contents" "$f" "dpkg-deb -c"
    done
    $has_tray && expect_in "$contents" "./usr/bin/lumoview" "dpkg-deb -c"
    depends=$(dpkg-deb -f "$deb" Depends)
    for dep in libcurl libarchive libsecret libstdc++ xdg-utils; do expect_in "$depends" "$dep" "Depends"; done
    [ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "package version"
else
    fail "no $deb: $(ls "$TMP/pkg")"
fi

[ "$failures" -eq 0 ] && echo "install test passed"
exit $((failures > 0))
