#!/usr/bin/env bash
# Makes the README's screenshots again: the tray menu, the filter window, a day page and the
# overview. Runs the built programs (./test.sh or ./run.sh builds them) on a generated log
# in a copy of the application folder, the tray program under Xvfb with a window manager and
# a tray (trayer), the pages in headless Chromium. Writes docs/screenshots/*.png.
#
#   scripts/screenshots.sh
source "$(dirname "$0")/common.sh"

install_missing "${SCREENSHOT_PACKAGES[@]}"

APP="$BUILD_DIR/app"
OUT="$ROOT/docs/screenshots"
[ -x "$APP/lumoview" ] && [ -x "$APP/lumoview-cli" ] || { echo "build lumoView first (./test.sh)" >&2; exit 1; }
mkdir -p "$OUT"

WORK="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

# A copy of the application folder, so that the build's own folder keeps no pages.
mkdir -p "$WORK/app"
cp "$APP/lumoview" "$APP/lumoview-cli" "$APP"/*.ini "$APP"/*.html "$APP"/*.txt "$WORK/app/"

# Ninety days of a small site: more views on weekends, a few crawlers, search engines.
awk -v start=1767193200 'BEGIN {
    srand(14)
    split("index.html blog/2026/01/new-year.html gallery/photo.php?id=12 diary/2026-02.html contact.html about.html products/item.php?code=A-1024", pages, " ")
    split("|http://www.google.co.jp/search?q=lumo|https://search.yahoo.co.jp/search?p=lumo|http://www.example.com/index.html|https://bbs.example.net/thread/123|https://www.bing.com/search?q=lumo", refs, "|")
    split("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Safari/537.36|Mozilla/5.0 (iPhone; CPU iPhone OS 18_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.1 Mobile/15E148 Safari/604.1|Mozilla/5.0 (X11; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0|Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Safari/537.36 Edg/131.0|Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Mobile Safari/537.36", browsers, "|")
    split("Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)|Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)|Mozilla/5.0 (compatible; AhrefsBot/7.0; +http://ahrefs.com/robot/)", bots, "|")
    split("1920 1080|1366 768|390 844|2560 1440|412 915", screens, "|")
    split("example.ne.jp example.ad.jp example.com example.co.jp example.or.jp", isps, " ")
    n = 0
    for (day = 0; day < 90; day++) {
        views = 20 + int(rand() * 25) + ((day % 7 == 4 || day % 7 == 5) ? 30 : 0) + int(day / 6)
        for (v = 0; v < views; v++) {
            t = start + day * 86400 + int(v * 86400 / views)
            user = int(rand() * (40 + day))
            ip = "192.168." (user % 4) "." (user % 250 + 1)
            host = (user % 6 == 0) ? "" : "p" user "-" (user % 9) ".tokyo." isps[user % 5 + 1]
            b = browsers[user % 5 + 1]; s = screens[user % 5 + 1]
            if (rand() < 0.12) { b = bots[int(rand() * 3) + 1]; user = ""; host = "crawl-66-249-66-" (v % 200) ".googlebot.com"; s = "0 0" }
            split(s, wh, " ")
            printf "%d\t%d\tguest%s\t%s\t%s\thttp://www.example.com/%s\t%s\t%s\t%s\t%s\t24\t\r\n", t, ++n, user, ip, host, pages[int(rand() * 7) + 1], refs[int(rand() * 6) + 1], b, wh[1], wh[2]
        }
    }
}' > "$WORK/demo.txt"

"$WORK/app/lumoview-cli" report "$WORK/demo.txt"
newest="$WORK/app/html/$(ls "$WORK/app/html" | grep '^20' | sort -t- -k1,1n -k2,2n -k3,3n | tail -1)"

shoot_page() { # PAGE PNG WIDTH HEIGHT
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$WORK/chromium" \
        --window-size="$3,$4" --screenshot="$2" "file://$1" 2> /dev/null
}
shoot_page "$WORK/app/html/index.html" "$OUT/overview.png" 1000 1500
shoot_page "$newest" "$OUT/day-page.png" 1000 900

# The tray program on a virtual screen: a window manager, a tray at the top right, and a
# browser opener that opens nothing.
export DISPLAY=:77
Xvfb "$DISPLAY" -screen 0 1280x960x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
sleep 1
openbox > /dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype request --height 28 --transparent false --tint 0xdde3ea \
    > /dev/null 2>&1 &
pids+=($!)
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nexit 0\n' > "$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
PATH="$WORK/bin:$PATH" QT_QPA_PLATFORM=xcb "$WORK/app/lumoview" > /dev/null 2>&1 &
pids+=($!)
sleep 3

# The icon sits in trayer, at the right end of the top edge.
eval "$(xdotool search --limit 1 --onlyvisible --class trayer getwindowgeometry --shell)"
icon_x=$((X + WIDTH - 14))
icon_y=$((Y + HEIGHT / 2))
open_menu() {
    xdotool mousemove "$icon_x" "$icon_y" click 3
    sleep 1
}
menu_item() { # N: the Nth item of the menu, counted from 1
    open_menu
    xdotool key --delay 100 $(printf 'Down %.0s' $(seq "$1")) Return
    sleep 2
}

open_menu
scrot --overwrite --autoselect "$((icon_x - 200)),0,212,200" "$OUT/tray-menu.png"
xdotool key Escape

# ﾛｸﾞﾌｧｲﾙを開く: type the log's path into the file dialog.
menu_item 2
xdotool type --delay 20 "$WORK/demo.txt"
xdotool key Return
sleep 4

# 絞り込み設定
menu_item 1
sleep 2
xdotool search --limit 1 --onlyvisible --name "絞り込み設定" windowactivate --sync
sleep 1
scrot --overwrite --focused --border "$OUT/filter-window.png"

ls -l "$OUT"
