# Sourced by scripts that run the Windows program under Wine (bash):
#
#   . scripts/wine-env.sh
#   wine_env_start DIR    makes a 64-bit prefix DIR/prefix with code page 932,
#                         starts Xvfb on a free display and one wineserver
#   wine_run ARGS...      runs a Windows program there (/usr/lib/wine/wine64)
#   wine_env_stop         ends the wineserver and Xvfb
#
# As in the notes on Wine: the 64-bit loader is called
# directly, and without a window manager Managed=N lets processes end at once.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
WINE_ENV_XVFB_PID=""

wine_env_start() {
    local dir=$1
    for tool in "$WINE" "$WINESERVER"; do
        [ -x "$tool" ] || { echo "wine-env: missing $tool (Debian package wine64)" >&2; return 1; }
    done
    command -v Xvfb > /dev/null || { echo "wine-env: missing Xvfb (Debian package xvfb)" >&2; return 1; }
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEARCH=win64
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
    WINE_ENV_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || { echo "wine-env: Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$(tr -d '\n' < "$dir/display")
    "$WINE" wineboot --init > "$dir/wineboot.log" 2>&1 || { echo "wine-env: wineboot failed" >&2; return 1; }
    "$WINESERVER" -w
    "$WINESERVER" -p
    {
        printf '\xff\xfe'
        printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n' |
            iconv -f UTF-8 -t UTF-16LE
    } > "$dir/settings.reg"
    "$WINE" reg import 'Z:'"$(echo "$dir/settings.reg" | tr / '\\')" > /dev/null 2>&1
}

wine_run() {
    "$WINE" "$@"
}

wine_env_stop() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && "$WINESERVER" -k > /dev/null 2>&1
    [ -n "$WINE_ENV_XVFB_PID" ] && kill "$WINE_ENV_XVFB_PID" 2> /dev/null
    WINE_ENV_XVFB_PID=""
    return 0
}
