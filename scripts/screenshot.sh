#!/usr/bin/env bash
# Makes docs/screenshot.png: the Windows program (x86_64, under Wine on a
# private Xvfb display) on the bundled sample, laid out as run-sample.sh
# lays it out, showing its overview.
#
#   scripts/screenshot.sh [BUILD_DIR [OUTPUT]]
#
# BUILD_DIR defaults to build/mingw-x86_64 (cmake --preset mingw-x86_64 &&
# cmake --build --preset mingw-x86_64), OUTPUT to docs/screenshot.png.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build/mingw-x86_64}"
output="${2:-$repo/docs/screenshot.png}"
exe="$build/src/zevupdate.exe"
[ -f "$exe" ] || {
    echo "screenshot: $exe is missing; build it first" >&2
    exit 1
}

tmp="$(mktemp -d /tmp/zev-screenshot-XXXXXX)"
# shellcheck source=scripts/wine-env.sh
. "$repo/scripts/wine-env.sh"
cleanup() {
    wine_env_stop
    rm -rf "$tmp"
}
trap cleanup EXIT
# Wine draws the frame and its caption buttons (Marlett) here.
wine_env_start "$tmp" --marlett
wine_run reg add 'HKCU\Software\ZevSample\PhotoTool' /v ExecuteProgram \
    /d 'C:\Program Files\PhotoTool\phototool.exe' /f > /dev/null 2>&1

# The bundled sample as it ships, and PhotoTool 2.0 installed.
updater="$WINEPREFIX/drive_c/ZevUpdate"
mkdir -p "$updater" "$WINEPREFIX/drive_c/Program Files/PhotoTool"
cp -R "$repo/samples/phototools/." "$updater/"
cp "$exe" "$updater/zevupdate.exe"
printf 'PhotoTool 2.0\r\n' > "$WINEPREFIX/drive_c/Program Files/PhotoTool/phototool.exe"

wine_run 'C:\ZevUpdate\zevupdate.exe' > /dev/null 2>&1 &
# "ZEV update": (...)  402x430+311+169  +311+169: the size and the absolute
# position of the dialog's window (first shown at +0+0, then centred).
dialog_geometry() {
    xwininfo -root -tree 2> /dev/null | grep '"ZEV update"' |
        awk '{split($(NF-1), size, "+"); split(size[1], wh, "x"); if (wh[1] > 100) {print size[1] $NF; exit}}'
}
geometry=
for _ in $(seq 300); do
    geometry="$(dialog_geometry)" || true
    [ -n "$geometry" ] && break
    sleep 0.2
done
[ -n "$geometry" ] || {
    echo "screenshot: the dialog did not appear" >&2
    exit 1
}
sleep 3 # let it settle and paint
geometry="$(dialog_geometry)"
import -display "$DISPLAY" -window root -crop "$geometry" +repage "$output"
echo "screenshot: $output ($geometry)"
