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
[ -f "$exe" ] || { echo "screenshot: $exe is missing; build it first" >&2; exit 1; }

tmp="$(mktemp -d /tmp/zev-screenshot-XXXXXX)"
export WINEPREFIX="$tmp/prefix" WINEARCH=win64 WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
xvfb_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$tmp/display" 2> /dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(tr -d '\n' < "$tmp/display")"
"$wine" wineboot --init > /dev/null 2>&1
"$wineserver" -w

# Wine draws the caption's buttons with Marlett. Debian's Wine does not load
# the fonts of its own data folder (fonts-wine), so without a copy in the
# prefix the close box shows as an "r" in some other font.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# No window manager: Wine draws the frame. The dialog font and the caption
# font of a Japanese system map to the IPA font.
{
  printf '\xff\xfe'
  iconv -f UTF-8 -t UTF-16LE << 'EOF'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ Ｐゴシック"="IPAPGothic"
"MS UI Gothic"="IPAPGothic"

[HKEY_CURRENT_USER\Software\ZevSample\PhotoTool]
"ExecuteProgram"="C:\\Program Files\\PhotoTool\\phototool.exe"
EOF
} > "$tmp/settings.reg"
"$wine" reg import "Z:$(echo "$tmp/settings.reg" | tr / '\\')" > /dev/null 2>&1

# The bundled sample as it ships, and PhotoTool 2.0 installed.
updater="$WINEPREFIX/drive_c/ZevUpdate"
mkdir -p "$updater" "$WINEPREFIX/drive_c/Program Files/PhotoTool"
cp -R "$repo/samples/phototools/." "$updater/"
cp "$exe" "$updater/zevupdate.exe"
printf 'PhotoTool 2.0\r\n' > "$WINEPREFIX/drive_c/Program Files/PhotoTool/phototool.exe"

"$wine" 'C:\ZevUpdate\zevupdate.exe' > /dev/null 2>&1 &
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
[ -n "$geometry" ] || { echo "screenshot: the dialog did not appear" >&2; exit 1; }
sleep 3  # let it settle and paint
geometry="$(dialog_geometry)"
import -display "$DISPLAY" -window root -crop "$geometry" +repage "$output"
echo "screenshot: $output ($geometry)"
