#!/usr/bin/env bash
# Runs the Windows console build of zevcheck under Wine on the bundled sample
# and on a script with mistakes, and compares what it prints and its exit
# status with the Linux build's: both are the same checker.
#
#   scripts/zevcheck-wine.sh [WINDOWS_BUILD [LINUX_BUILD]]
#
# Defaults: build/mingw-x86_64 and build/linux. The Wine prefix is a
# temporary folder of its own, removed afterwards (kept with ZEV_KEEP=1).
# Exit status 0 when every comparison held. The test zevcheck.wine of
# `ctest --preset e2e` runs it on the Linux build it belongs to.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WIN_BUILD=$(cd "${1:-$ROOT/build/mingw-x86_64}" && pwd)
LINUX_BUILD=$(cd "${2:-$ROOT/build/linux}" && pwd)
EXE=$WIN_BUILD/src/check/zevcheck.exe
NATIVE=$LINUX_BUILD/src/check/zevcheck
for f in "$EXE" "$NATIVE"; do
    [ -f "$f" ] || {
        echo "zevcheck-wine: missing $f" >&2
        exit 1
    }
done
# shellcheck source=scripts/wine-env.sh
. "$ROOT/scripts/wine-env.sh"

TMP=$(mktemp -d /tmp/zevcheck-wine.XXXXXX)
# Run by the EXIT trap, also after the last line's exit.
# shellcheck disable=SC2317
cleanup() {
    wine_env_stop
    [ "${ZEV_KEEP:-0}" = 1 ] || rm -rf "$TMP"
}
trap cleanup EXIT
# A console program: no X display, whatever the caller has.
wine_env_vars "$TMP/prefix"
wine_prefix_make --null-display > "$TMP/wineboot.log" 2>&1 || {
    cat "$TMP/wineboot.log"
    exit 1
}

FAILED=0
# compare NAME FOLDER ARGS...: the same output (stdout) and status from both
# builds, run in FOLDER so that both name the script UPDATE. Standard input
# is the file $STDIN (default: none).
compare() {
    local name=$1 dir=$2
    shift 2
    local native_status=0 wine_status=0
    (cd "$dir" && "$NATIVE" "$@") < "${STDIN:-/dev/null}" > "$TMP/native.txt" || native_status=$?
    (cd "$dir" && wine_run "$EXE" "$@") < "${STDIN:-/dev/null}" > "$TMP/wine.raw" || wine_status=$?
    tr -d '\r' < "$TMP/wine.raw" > "$TMP/wine.txt"
    if [ -n "${MACHINE_URIS:-}" ]; then
        # Each names this machine's folders its own way (file:///tmp/..., file:///Z:/tmp/...).
        sed -i -E 's#"(informationUri|uri)": "file:[^"]*"#"\1": "file:..."#g' "$TMP/native.txt" "$TMP/wine.txt"
    fi
    if [ "$native_status" = "$wine_status" ] && cmp -s "$TMP/native.txt" "$TMP/wine.txt"; then
        echo "zevcheck-wine: $name: ok (exit $wine_status)"
    else
        echo "zevcheck-wine: $name: FAIL (exit $native_status on Linux, $wine_status under Wine)"
        diff "$TMP/native.txt" "$TMP/wine.txt" || true
        FAILED=1
    fi
}

compare "sample" "$ROOT/samples/phototools" --explain
compare "sample plan" "$ROOT/samples/phototools" --plan

# A script with mistakes, beside one CP source.
mkdir -p "$TMP/mistakes/files"
echo app > "$TMP/mistakes/files/app.exe"
printf '%s\r\n' 'RM old.txt' 'REG Software\Zev\App "アプリ" "説明"' 'COPY files\app.exe ""' \
    'CP files\missing.dll ""' 'SHORTCUT app.exe "" "アプリ: 新"' 'RM backup/*.bak' 'MKDIR help\ja' \
    'SHORTCUT アプリ.exe "アプリ"' | iconv -f UTF-8 -t CP932 > "$TMP/mistakes/UPDATE"
compare "mistakes" "$TMP/mistakes" --explain
compare "mistakes json" "$TMP/mistakes" --format=json
MACHINE_URIS=1 compare "mistakes sarif" "$TMP/mistakes" --format=sarif
# The Windows build's log passes the SARIF validators as the Linux one's does.
tr -d '\r' < "$TMP/wine.raw" > "$TMP/wine.sarif"
status=0
"$ROOT/tests/check/schemas/validate-sarif.sh" "$TMP/wine.sarif" || status=$?
case $status in
0) echo "zevcheck-wine: mistakes sarif: valid" ;;
77) echo "zevcheck-wine: mistakes sarif: not validated (no validator)" ;;
*)
    echo "zevcheck-wine: mistakes sarif: FAIL (the SARIF validators)"
    FAILED=1
    ;;
esac
compare "explain a code" "$TMP/mistakes" --explain shortcut-no-name
STDIN=$TMP/mistakes/UPDATE compare "mistakes from stdin" "$TMP/mistakes" -

exit $FAILED
