#!/usr/bin/env bash
# The one Wine set-up of this tree: every script and test that runs a Windows
# program under Wine makes its prefix and environment here.
#
# Sourced (bash):
#   . scripts/wine-env.sh
#   wine_env_vars PREFIX          exports WINEPREFIX=PREFIX and the rest of the
#                                 environment every Wine run here has
#   wine_prefix_make [OPTION...]  makes the prefix $WINEPREFIX: wineboot, then
#                                 scripts/wine-prefix.reg and the options
#   wine_env_start DIR [OPTION...]  Xvfb on a free display, the prefix
#                                 DIR/prefix made as above, one wineserver
#                                 that stays for the whole session
#   wine_run ARGS...              runs a Windows program there
#   wine_env_stop                 ends the wineserver and Xvfb
# Run (for programs that are not bash, such as the e2e test fixture):
#   scripts/wine-env.sh env PREFIX     prints that environment, NAME=VALUE lines
#   scripts/wine-env.sh make PREFIX [OPTION...]  makes the prefix as above
#
# Options, where a caller needs more than the common set:
#   --null-display  Wine's null graphics driver: windows that take focus and
#                   messages but are drawn nowhere, for runs with no X display
#                   (the conformance suite, the console checker); the result
#                   then does not depend on the caller's DISPLAY
#   --no-theme      Wine's visual theme off (on in a new prefix), which the
#                   benchmark measures both ways
#   --marlett       Wine's Marlett font copied into the prefix: Debian's Wine
#                   does not load its own data folder's fonts, and the caption
#                   buttons are drawn with it (pictures of the dialog need it)
#   --reg FILE      imports FILE (UTF-8, as wine-prefix.reg) too: a test's own
#                   file associations and the like
#
# As in the notes on Wine: the 64-bit loader is called directly, since the
# `wine` wrapper prefers the 32-bit one, which this kernel cannot start.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
WINE_ENV_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINE_ENV_XVFB_PID=""
WINE_ENV_NAMES=(WINEPREFIX WINEARCH WINEDEBUG LANG LC_ALL ZEV_WINE_LOCALE WINEDLLOVERRIDES)

wine_env_vars() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all
    # Wine takes the code page (932) from the locale, whatever the caller has;
    # ZEV_WINE_LOCALE names another (en_US.UTF-8: 1252) for the run that shows
    # the program does not depend on it.
    export ZEV_WINE_LOCALE=${ZEV_WINE_LOCALE:-ja_JP.UTF-8}
    export LANG=$ZEV_WINE_LOCALE LC_ALL=$ZEV_WINE_LOCALE
    # No Mono or Gecko installers, and no desktop menu entries for .LNK files.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# wine_reg_import FILE: FILE is UTF-8 with LF; reg import reads UTF-16LE
# (with its byte order mark) and CRLF, through Wine's Z: drive (the root).
wine_reg_import() {
    local file=$1 converted
    converted=$WINEPREFIX/import-$(basename "$file")
    {
        printf '\xff\xfe'
        sed 's/$/\r/' "$file" | iconv -f UTF-8 -t UTF-16LE
    } > "$converted"
    "$WINE" reg import "Z:${converted//\//\\}" || return 1
    rm -f "$converted"
}

wine_prefix_make() {
    local tool
    for tool in "$WINE" "$WINESERVER"; do
        [ -x "$tool" ] || {
            echo "wine-env: missing $tool (Debian package wine64)" >&2
            return 1
        }
    done
    "$WINE" wineboot --init || {
        echo "wine-env: wineboot failed" >&2
        return 1
    }
    "$WINESERVER" -w
    wine_reg_import "$WINE_ENV_DIR/wine-prefix.reg" || return 1
    while [ $# -gt 0 ]; do
        case $1 in
        --null-display) "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f || return 1 ;;
        --no-theme)
            "$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' \
                /v ThemeActive /d 0 /f || return 1
            ;;
        --marlett) cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || return 1 ;;
        --reg)
            wine_reg_import "$2" || return 1
            shift
            ;;
        *)
            echo "wine-env: unknown option $1" >&2
            return 1
            ;;
        esac
        shift
    done
    "$WINESERVER" -w
}

wine_env_start() {
    local dir=$1
    shift
    command -v Xvfb > /dev/null || {
        echo "wine-env: missing Xvfb (Debian package xvfb)" >&2
        return 1
    }
    wine_env_vars "$dir/prefix"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
    WINE_ENV_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || {
        echo "wine-env: Xvfb did not start" >&2
        return 1
    }
    DISPLAY=:$(tr -d '\n' < "$dir/display")
    export DISPLAY
    wine_prefix_make "$@" > "$dir/wineboot.log" 2>&1 || {
        cat "$dir/wineboot.log" >&2
        return 1
    }
    # One wineserver for the whole session, so that each start is quick.
    "$WINESERVER" -p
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

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    command=${1:-}
    [ $# -ge 2 ] || {
        echo "usage: $0 env PREFIX | $0 make PREFIX [OPTION...]" >&2
        exit 64
    }
    wine_env_vars "$2"
    shift 2
    case $command in
    env)
        for name in "${WINE_ENV_NAMES[@]}"; do
            printf '%s=%s\n' "$name" "${!name}"
        done
        ;;
    make) wine_prefix_make "$@" ;;
    *)
        echo "wine-env: unknown command $command" >&2
        exit 64
        ;;
    esac
fi
