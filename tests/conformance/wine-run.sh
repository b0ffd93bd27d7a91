#!/usr/bin/env bash
# CTest's emulator for the Windows build: wine-run.sh PREFIX PROGRAM [ARGS...]
# runs PROGRAM under wine64 in the Wine prefix PREFIX, made on first use, with
# the Japanese locale (so code page 932) and Wine's own messages silenced.
set -euo pipefail

prefix=$1
shift

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# No Mono or Gecko installers, no desktop menu entries for .LNK files.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

for tool in "$WINE" "$WINESERVER"; do
    [ -x "$tool" ] || { echo "wine-run: missing $tool (Debian package wine64)" >&2; exit 1; }
done

# Made once, under a lock so that parallel tests share one prefix.
mkdir -p "$(dirname "$prefix")"
exec 9> "$prefix.lock"
flock 9
if [ ! -f "$prefix/.made" ]; then
    rm -rf "$prefix"
    "$WINE" wineboot --init > "$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
    "$WINESERVER" -w
    touch "$prefix/.made"
fi
# Windows without a display: Wine's null graphics driver makes windows that
# take focus and messages but are drawn nowhere (the dialog cases need them).
if [ ! -f "$prefix/.null-graphics" ]; then
    "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >> "$prefix.log" 2>&1 \
        || { cat "$prefix.log" >&2; exit 1; }
    "$WINESERVER" -w
    touch "$prefix/.null-graphics"
fi
# .txt opens with a harmless opener that copies the file to its name plus
# ".opened" (the ShellExecuteA case reads the copy back); a fresh 64-bit
# prefix has no .txt association at all, and Notepad would never exit here.
if [ ! -f "$prefix/.txt-opener" ]; then
    cat > "$prefix.txt-opener.reg" <<'REG'
REGEDIT4

[HKEY_CLASSES_ROOT\.txt]
@="ZevConformance.txt"

[HKEY_CLASSES_ROOT\ZevConformance.txt\shell\open\command]
@="\"C:\\windows\\system32\\cmd.exe\" /c copy /y \"%1\" \"%1.opened\" >nul"
REG
    regfile=$(realpath "$prefix.txt-opener.reg")
    # Wine's Z: drive is the Linux root.
    "$WINE" reg import "Z:${regfile//\//\\}" >> "$prefix.log" 2>&1 \
        || { cat "$prefix.log" >&2; exit 1; }
    "$WINESERVER" -w
    touch "$prefix/.txt-opener"
fi
flock -u 9

exec "$WINE" "$@" 9>&-
