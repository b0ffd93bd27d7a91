#!/usr/bin/env bash
# scripts/package.sh as a release is made: in a fresh clone of the committed
# state, without --no-build, so that it configures and builds what it needs
# itself (the i686 programs, the Linux programs of the program preset and
# their manual pages; ccache makes this cheap when it is on the PATH). The
# Linux tarball then holds every program, each runs, each manual page reads,
# and cmake --install installs the same files.
#
#   fresh-clone-test.sh SOURCE_DIR [CLONE_DIR]
#
# CLONE_DIR (made afresh, removed afterwards; default a temporary folder) is
# best a fixed folder below ccache's base_dir, so that the compiler's paths
# are the same from run to run and ccache finds its earlier work.
#
# Exit 77 (skipped) without the i686 MinGW compiler.
set -uo pipefail

SOURCE=$1
CLONE=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
if ! command -v i686-w64-mingw32-g++ > /dev/null; then
    echo "SKIP: no i686-w64-mingw32-g++ (scripts/install-deps.sh)"
    exit 77
fi
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache > /dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/fresh-clone-test.XXXXXX")
CLONE=${CLONE:-$TMP/clone}
# Only a clone of an earlier run is removed.
if [ -e "$CLONE" ] && [ ! -d "$CLONE/.git" ]; then
    echo "FAIL: $CLONE is there and no clone"
    exit 1
fi
rm -rf "$CLONE"
trap 'rm -rf "$TMP" "$CLONE"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

git clone -q "$SOURCE" "$CLONE" || exit 1
if ! "$CLONE/scripts/package.sh" --out "$TMP/out" > "$TMP/package.log" 2>&1; then
    tail -n 40 "$TMP/package.log"
    echo "FAIL: scripts/package.sh failed in a fresh clone"
    exit 1
fi

VERSION=$(sed -n 's/^project(zevupdate VERSION \([0-9.]*\).*/\1/p' "$CLONE/CMakeLists.txt")
top=zevupdate-$VERSION-linux-x86_64
tgz=$TMP/out/$top.tar.gz
if [ -z "$VERSION" ] || [ ! -f "$tgz" ]; then
    echo "FAIL: no $top.tar.gz; the script wrote: $(ls "$TMP/out")"
    exit 1
fi
tar -tzf "$tgz" | sed 's|/$||' | LC_ALL=C sort > "$TMP/names"
"$HERE/tar-names.sh" "$CLONE" "$top" > "$TMP/expected"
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
    [ -f "$page" ] || continue # said among the names
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff could not read $p.1"
    [ -z "$warnings" ] || fail "groff on $p.1: $warnings"
    grep -q "^$p \\\\- " "$page" || fail "$p.1 has no NAME line"
done

# cmake --install of the same build installs the same files, laid out as an
# install is: bin/, share/man/man1/, share/doc/zevupdate/.
if cmake --install "$CLONE/build/program" --prefix "$TMP/install" > "$TMP/install.log" 2>&1; then
    (cd "$TMP/untar/$top" && find . -type f) | sed -E \
        -e 's#^\./(zev[a-z]*)$#bin/\1#' -e 's#^\./man/#share/man/#' -e 's#^\./#share/doc/zevupdate/#' |
        LC_ALL=C sort > "$TMP/install-expected"
    (cd "$TMP/install" && find . -type f | sed 's#^\./##') | LC_ALL=C sort > "$TMP/installed"
    if ! diff "$TMP/install-expected" "$TMP/installed" > "$TMP/install-diff"; then
        fail "cmake --install (> installed, < in the tarball):"
        cat "$TMP/install-diff"
    fi
else
    cat "$TMP/install.log"
    fail "cmake --install failed"
fi

[ "$failed" = 0 ] || exit 1
echo "fresh clone: $top.tar.gz, $(wc -l < "$TMP/names") names, as expected, and cmake --install installs them"
