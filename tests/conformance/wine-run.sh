#!/usr/bin/env bash
# CTest's emulator for the Windows build: wine-run.sh PREFIX PROGRAM [ARGS...]
# runs PROGRAM under wine64 in the Wine prefix PREFIX, made on first use by
# scripts/wine-env.sh with the null display driver (the dialog cases need
# windows, not an X display) and the .txt opener of txt-opener.reg.
set -euo pipefail

prefix=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/wine-env.sh
. "$here/../../scripts/wine-env.sh"
wine_env_vars "$prefix"

# Made once, under a lock so that parallel tests share one prefix, and again
# when the set-up has changed since (the stamp is the set-up's files).
mkdir -p "$(dirname "$prefix")"
exec 9> "$prefix.lock"
flock 9
stamp=$(cat "$WINE_ENV_DIR/wine-env.sh" "$WINE_ENV_DIR/wine-prefix.reg" "$here/txt-opener.reg" | md5sum)
if [ "$(cat "$prefix/.made" 2> /dev/null)" != "$stamp" ]; then
    rm -rf "$prefix"
    wine_prefix_make --null-display --reg "$here/txt-opener.reg" > "$prefix.log" 2>&1 || {
        cat "$prefix.log" >&2
        exit 1
    }
    echo "$stamp" > "$prefix/.made"
fi
flock -u 9

exec "$WINE" "$@" 9>&-
