#!/usr/bin/env bash
# scripts/package.sh as a release is made: in a fresh clone of the committed
# state, without --no-build, so that it configures and builds what it needs
# itself (the i686 programs, the Linux programs of the program preset and
# their manual pages; ccache makes this cheap when it is on the PATH). The
# Linux tarball then holds every program, each runs, and each manual page
# reads.
#
#   fresh-clone-test.sh SOURCE_DIR
#
# Exit 77 (skipped) without the i686 MinGW compiler.
set -uo pipefail

SOURCE=$1
HERE=$(cd "$(dirname "$0")" && pwd)
if ! command -v i686-w64-mingw32-g++ > /dev/null; then
    echo "SKIP: no i686-w64-mingw32-g++ (scripts/install-deps.sh)"
    exit 77
fi
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache > /dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/fresh-clone-test.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

git clone -q "$SOURCE" "$TMP/clone" || exit 1
if ! "$TMP/clone/scripts/package.sh" --out "$TMP/out" > "$TMP/package.log" 2>&1; then
    tail -n 40 "$TMP/package.log"
    echo "FAIL: scripts/package.sh failed in a fresh clone"
    exit 1
fi

VERSION=$(sed -n 's/^project(zevupdate VERSION \([0-9.]*\).*/\1/p' "$TMP/clone/CMakeLists.txt")
top=zevupdate-$VERSION-linux-x86_64
tgz=$TMP/out/$top.tar.gz
if [ -z "$VERSION" ] || [ ! -f "$tgz" ]; then
    echo "FAIL: no $top.tar.gz; the script wrote: $(ls "$TMP/out")"
    exit 1
fi
tar -tzf "$tgz" | sed 's|/$||' | LC_ALL=C sort > "$TMP/names"
"$HERE/tar-names.sh" "$TMP/clone" "$top" > "$TMP/expected"
if ! diff "$TMP/expected" "$TMP/names" > "$TMP/diff"; then
    fail "the tarball's names (> in the tarball, < expected):"
    cat "$TMP/diff"
fi

mkdir "$TMP/untar"
tar -xzf "$tgz" -C "$TMP/untar"
for p in zevupdate zevcheck zevgen zevtry; do
    out=$("$TMP/untar/$top/$p" --version 2>&1) || true
    [[ $out == *"$VERSION"* ]] || fail "$top/$p --version printed: $out"
    page=$TMP/untar/$top/man/man1/$p.1
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff could not read $p.1"
    [ -z "$warnings" ] || fail "groff on $p.1: $warnings"
    grep -q "^$p \\\\- " "$page" || fail "$p.1 has no NAME line"
done

[ "$failed" = 0 ] || exit 1
echo "fresh clone: $top.tar.gz, $(wc -l < "$TMP/names") names, as expected"
