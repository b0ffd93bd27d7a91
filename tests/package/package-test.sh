#!/usr/bin/env bash
# scripts/package.sh over the existing builds: the zip and the tar hold
# exactly the files that ship, the programs in them are the built ones, and a
# second run gives the same bytes.
#
#   package-test.sh SOURCE_DIR MINGW_I686_BUILD LINUX_BUILD
#
# Exit 77 (skipped) when the i686 build is not there.
set -uo pipefail

ROOT=$1
WIN_BUILD=$2
LINUX_BUILD=$3
if [ ! -f "$WIN_BUILD/src/zevupdate.exe" ] || [ ! -f "$WIN_BUILD/src/check/zevcheck.exe" ]; then
    echo "SKIP: no i686 build in $WIN_BUILD (cmake --preset mingw-i686 && cmake --build --preset mingw-i686)"
    exit 77
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

package() {
    "$ROOT/scripts/package.sh" --no-build --out "$1" --windows-build "$WIN_BUILD" --linux-build "$LINUX_BUILD" \
        > "$1.log" 2>&1 || {
        cat "$1.log"
        echo "FAIL: scripts/package.sh failed"
        exit 1
    }
}
package "$TMP/one"
# The second run a second later, from another working folder.
sleep 1
(cd "$TMP" && package "$TMP/two")

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$WIN_BUILD/CMakeCache.txt")
ZIP=zevupdate-$VERSION-windows.zip
TGZ=zevupdate-$VERSION-linux-x86_64.tar.gz
for f in "$ZIP" "$TGZ"; do
    if [ ! -f "$TMP/one/$f" ]; then
        fail "no $f; the script wrote: $(find "$TMP/one" -mindepth 1 -maxdepth 1 -printf '%f ')"
    elif ! cmp -s "$TMP/one/$f" "$TMP/two/$f"; then
        fail "two runs gave different $f: $(cmp "$TMP/one/$f" "$TMP/two/$f")"
    fi
done
[ "$failed" = 0 ] || exit 1

# The zip's names, in the order stored: fixed names, the script reference
# when the tree has it, and the sample folder as committed.
python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$TMP/one/$ZIP" \
    > "$TMP/zip-names"
top=zevupdate-$VERSION-windows
{
    echo "$top/LICENSE"
    echo "$top/NOTICE"
    [ -f "$ROOT/docs/update-script.md" ] && echo "$top/docs/update-script.md"
    if git -C "$ROOT" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git -C "$ROOT" ls-files samples/phototools
    else
        (cd "$ROOT" && find samples/phototools -type f)
    fi | sed "s|^|$top/|"
    echo "$top/zevcheck.exe"
    echo "$top/zevupdate.exe"
} | LC_ALL=C sort > "$TMP/zip-expected"
if ! diff "$TMP/zip-expected" "$TMP/zip-names" > "$TMP/zip-diff"; then
    fail "the zip's names (> in the zip, < expected):"
    cat "$TMP/zip-diff"
fi

# Unpacked, the programs are the i686 build's and the files the tree's.
mkdir "$TMP/unzip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$TMP/one/$ZIP" "$TMP/unzip"
for pair in "zevupdate.exe:$WIN_BUILD/src/zevupdate.exe" "zevcheck.exe:$WIN_BUILD/src/check/zevcheck.exe" \
    "LICENSE:$ROOT/LICENSE" "NOTICE:$ROOT/NOTICE" "samples/phototools/UPDATE:$ROOT/samples/phototools/UPDATE"; do
    cmp -s "$TMP/unzip/$top/${pair%%:*}" "${pair#*:}" || fail "$top/${pair%%:*} in the zip is not ${pair#*:}"
done
# The script also unpacks it for the i686 lane.
cmp -s "$TMP/one/windows/$top/zevupdate.exe" "$WIN_BUILD/src/zevupdate.exe" ||
    fail "$TMP/one/windows/$top/zevupdate.exe is not the unpacked zip's"

# The tar: the Linux programs, their manual pages, README.md, LICENSE, NOTICE
# and docs/, owned by 0, and the programs run.
ltop=zevupdate-$VERSION-linux-x86_64
tar -tvzf "$TMP/one/$TGZ" > "$TMP/tar-list"
awk '{print $6}' "$TMP/tar-list" | sed 's|/$||' | LC_ALL=C sort > "$TMP/tar-names"
"$(dirname "$0")/tar-names.sh" "$ROOT" "$ltop" > "$TMP/tar-expected"
if ! diff "$TMP/tar-expected" "$TMP/tar-names" > "$TMP/tar-diff"; then
    fail "the tar's names (> in the tar, < expected):"
    cat "$TMP/tar-diff"
fi
awk '$2 != "0/0" {print "FAIL: not owned by 0/0: " $0}' "$TMP/tar-list" | grep . && failed=1
mkdir "$TMP/untar"
tar -xzf "$TMP/one/$TGZ" -C "$TMP/untar"
out=$("$TMP/untar/$ltop/zevcheck" --version 2>&1) || true
[ "$out" = "zevcheck $VERSION" ] || fail "$ltop/zevcheck --version printed: $out"

[ "$failed" = 0 ] || exit 1
echo "$ZIP $(stat -c %s "$TMP/one/$ZIP") bytes, $(wc -l < "$TMP/zip-names") files; $TGZ $(stat -c %s "$TMP/one/$TGZ") bytes"
