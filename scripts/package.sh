#!/usr/bin/env bash
# Builds the two packages of a release into build/package/:
#
#   zevupdate-VERSION-windows.zip       zevupdate.exe and zevcheck.exe (i686,
#                                       the shipped 32-bit programs), LICENSE,
#                                       NOTICE, docs/update-script.md, the
#                                       sample folder samples/phototools
#   zevupdate-VERSION-linux-x86_64.tar.gz
#                                       zevupdate, zevcheck, zevgen, zevtry
#                                       (stripped), their manual pages in
#                                       man/man1 (made from their --help),
#                                       README.md, LICENSE, NOTICE and docs/
#                                       (so that the README's links resolve)
#
# and unpacks the zip into build/package/windows/, where the i686 end-to-end
# lane runs its zevupdate.exe: what ships is what is tested.
#
#   scripts/package.sh [--no-build] [--out DIR] [--windows-build DIR] [--linux-build DIR]
#
# It configures and builds what it needs (only the programs' targets and
# the manual pages) unless --no-build is given; then the builds must be
# there. The Linux build is build/linux when that is configured, else
# build/program, which it configures with the program preset (no tests). VERSION is the project's version (project() in CMakeLists.txt), read
# from the builds' CMake caches. The packages are reproducible: entries in
# name order, fixed permissions, owner 0, every time the commit's time
# (SOURCE_DATE_EPOCH when set), gzip without a name or time; two runs over the
# same builds give the same bytes, and the Windows build links without a time
# stamp, so rebuilding the same commit gives the same .exe as well.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

BUILD=1
OUT=$ROOT/build/package
WIN_BUILD=$ROOT/build/mingw-i686
LINUX_BUILD=$ROOT/build/linux
[ -f "$LINUX_BUILD/CMakeCache.txt" ] || LINUX_BUILD=$ROOT/build/program
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) BUILD=0 ;;
    --out)
        OUT=$2
        shift
        ;;
    --windows-build)
        WIN_BUILD=$2
        shift
        ;;
    --linux-build)
        LINUX_BUILD=$2
        shift
        ;;
    *)
        echo "usage: $0 [--no-build] [--out DIR] [--windows-build DIR] [--linux-build DIR]" >&2
        exit 2
        ;;
    esac
    shift
done

die() {
    echo "package: $*" >&2
    exit 1
}

LINUX_PROGRAMS=(zevupdate zevcheck zevgen zevtry)

if [ "$BUILD" = 1 ]; then
    [ -f "$WIN_BUILD/CMakeCache.txt" ] || cmake --preset mingw-i686 -B "$WIN_BUILD"
    cmake --build "$WIN_BUILD" -j2 --target zevupdate zevcheck
    [ -f "$LINUX_BUILD/CMakeCache.txt" ] || cmake --preset program -B "$LINUX_BUILD"
    cmake --build "$LINUX_BUILD" -j2 --target "${LINUX_PROGRAMS[@]}" manpages
fi

version_of() {
    sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$1/CMakeCache.txt" 2> /dev/null
}
VERSION=$(version_of "$WIN_BUILD")
[ -n "$VERSION" ] || die "no configured build in $WIN_BUILD (cmake --preset mingw-i686)"
LINUX_VERSION=$(version_of "$LINUX_BUILD")
[ -n "$LINUX_VERSION" ] || die "no configured build in $LINUX_BUILD (cmake --preset linux)"
[ "$VERSION" = "$LINUX_VERSION" ] || die "$WIN_BUILD is version $VERSION, $LINUX_BUILD $LINUX_VERSION: reconfigure"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2> /dev/null || true)
    # Outside a git checkout: 1980-01-01, the earliest time a zip can hold.
    [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=315532800
fi
export SOURCE_DATE_EPOCH

# find_program BUILD NAME: the built Linux program NAME, if any.
find_program() {
    find "$1" -path '*/CMakeFiles' -prune -o -type f -name "$2" -perm -u+x -print 2> /dev/null | sort | sed -n 1p
}

STAGE=$(mktemp -d "${TMPDIR:-/tmp}/zevupdate-package.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT
umask 022

# --- Windows ---------------------------------------------------------------
WIN_NAME=zevupdate-$VERSION-windows
W=$STAGE/$WIN_NAME
mkdir -p "$W"
for f in src/zevupdate.exe src/check/zevcheck.exe; do
    [ -f "$WIN_BUILD/$f" ] || die "missing $WIN_BUILD/$f (cmake --build --preset mingw-i686)"
    cp "$WIN_BUILD/$f" "$W/"
done
cp LICENSE NOTICE "$W/"
if [ -f docs/update-script.md ]; then
    mkdir -p "$W/docs"
    cp docs/update-script.md "$W/docs/"
else
    echo "package: no docs/update-script.md in this tree; the zip leaves it out" >&2
fi
# The sample folder as committed (in a git checkout), so that nothing left
# in the tree by hand ships.
if git -C "$ROOT" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git -C "$ROOT" ls-files -z samples/phototools | xargs -0 cp --parents -t "$W"
else
    mkdir -p "$W/samples"
    cp -R samples/phototools "$W/samples/"
fi
[ -f "$W/samples/phototools/UPDATE" ] || die "no samples/phototools/UPDATE"

# --- Linux -----------------------------------------------------------------
LINUX_NAME=zevupdate-$VERSION-linux-x86_64
L=$STAGE/$LINUX_NAME
mkdir -p "$L"
mkdir -p "$L/man/man1"
for p in "${LINUX_PROGRAMS[@]}"; do
    exe=$(find_program "$LINUX_BUILD" "$p")
    [ -n "$exe" ] || die "missing $p in $LINUX_BUILD (cmake --build $LINUX_BUILD --target $p)"
    strip --strip-all -o "$L/$p" "$exe"
    page=$LINUX_BUILD/man/$p.1
    [ -f "$page" ] || die "missing $page (cmake --build $LINUX_BUILD --target manpages)"
    cp "$page" "$L/man/man1/"
done
cp README.md LICENSE NOTICE "$L/"
# docs/ as committed (in a git checkout), as the sample folder above.
if git -C "$ROOT" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git -C "$ROOT" ls-files -z docs | xargs -0 cp --parents -t "$L"
else
    cp -R docs "$L/"
fi

# Fixed permissions and times on everything staged.
find "$STAGE" -type d -exec chmod 755 {} +
find "$STAGE" -type f -exec chmod 644 {} +
chmod 755 "$L"/zev*
find "$STAGE" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$OUT"
ZIP=$OUT/$WIN_NAME.zip
TGZ=$OUT/$LINUX_NAME.tar.gz

# The zip: files only, in name order, each with the fixed time (zip keeps
# local time without a zone: the UTC time is stored), Unix permissions and
# no extra fields.
python3 - "$STAGE" "$WIN_NAME" "$ZIP.tmp" << 'EOF'
import os, sys, time, zipfile
stage, top, out = sys.argv[1:4]
when = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
names = []
for dirpath, dirnames, filenames in os.walk(os.path.join(stage, top)):
    for f in filenames:
        names.append(os.path.relpath(os.path.join(dirpath, f), stage))
with zipfile.ZipFile(out, "w") as z:
    for name in sorted(names):
        info = zipfile.ZipInfo(name, date_time=when)
        info.create_system = 3
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(stage, name), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
EOF
mv "$ZIP.tmp" "$ZIP"

tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --directory="$STAGE" "$LINUX_NAME" | gzip -9 -n > "$TGZ.tmp"
mv "$TGZ.tmp" "$TGZ"

# What the i686 end-to-end lane runs: the zip's own bytes, unpacked.
rm -rf "$OUT/windows"
mkdir -p "$OUT/windows"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$ZIP" "$OUT/windows"

for f in "$ZIP" "$TGZ"; do
    echo "package: $f ($(stat -c %s "$f") bytes)"
done
