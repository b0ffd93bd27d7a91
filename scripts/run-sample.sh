#!/usr/bin/env bash
# Tries zevupdate on the bundled sample: installs what the Linux program
# alone needs when it is missing (install-deps.sh --linux-only), builds the
# program without its tests (the "program" preset), lays out a fresh copy of
# the sample as the product ships it (the program beside its UPDATE) in a
# prefix of its own, marks PhotoTool as installed there with an old version
# of its files, and starts the dialog in this terminal. Running it again
# starts again from scratch.
#
#   ZEVUPDATE_PREFIX     the prefix to use (default: build/sample-prefix);
#                        it is emptied first
#   ZEVUPDATE_BUILD_DIR  build there instead of with the "program" preset
#   ZEVUPDATE_SKIP_DEPS  set to 1 to skip installing packages
#
# With --prepare-only it only lays out the prefix, with the program named by
# $ZEVUPDATE_PROGRAM, and does not start it (the terminal tests use this).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

prepare_only=0
if [ "${1:-}" = "--prepare-only" ]; then
    prepare_only=1
    program="${ZEVUPDATE_PROGRAM:?run-sample: --prepare-only needs ZEVUPDATE_PROGRAM}"
else
    if [ "${ZEVUPDATE_SKIP_DEPS:-0}" != 1 ]; then
        scripts/install-deps.sh --linux-only
    fi
    if [ -n "${ZEVUPDATE_BUILD_DIR:-}" ]; then
        build="$ZEVUPDATE_BUILD_DIR"
        cmake -S "$repo" -B "$build" -DBUILD_TESTING=OFF > /dev/null
        cmake --build "$build" --target zevupdate -j 2
    else
        build="$repo/build/program"
        cmake --preset program > /dev/null
        cmake --build --preset program --target zevupdate
    fi
    program="$build/src/zevupdate"
fi

prefix="${ZEVUPDATE_PREFIX:-$repo/build/sample-prefix}"
case "$prefix" in
/*) ;;
*) prefix="$PWD/$prefix" ;;
esac
if [ -e "$prefix" ] && [ ! -e "$prefix/.zevupdate-sample" ] && [ -n "$(ls -A "$prefix" 2> /dev/null)" ]; then
    echo "run-sample: $prefix exists and was not made by this script; not touching it" >&2
    exit 1
fi
rm -rf "$prefix"
mkdir -p "$prefix/drive_c"
touch "$prefix/.zevupdate-sample"

# The product as it ships: the program, its UPDATE, the files it copies and
# the readme, in one folder.
updater="$prefix/drive_c/ZevUpdate"
mkdir -p "$updater"
cp -R "$repo/samples/phototools/." "$updater/"
cp "$program" "$updater/zevupdate"

# PhotoTool 2.0 is installed: its folder with the old program and two
# backups for RM *.bak, and its registry key naming the program.
photo="$prefix/drive_c/Program Files/PhotoTool"
mkdir -p "$photo"
printf 'PhotoTool 2.0\r\n' > "$photo/phototool.exe"
printf 'old settings\r\n' > "$photo/settings.bak"
printf 'old cache\r\n' > "$photo/cache.bak"
cat > "$prefix/user.reg" << 'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\ZevSample\PhotoTool]
"ExecuteProgram"="C:\\Program Files\\PhotoTool\\phototool.exe"
EOF
# TextPad is not installed: it has no key, and the updater passes it over.

if [ "$prepare_only" = 1 ]; then
    exit 0
fi

status=0
ZEVUPDATE_PREFIX="$prefix" "$updater/zevupdate" || status=$?

echo "run-sample: the files are in $prefix/drive_c (ZevUpdate/ the program and UPDATE, 'Program Files/PhotoTool/' the updated program, users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ the shortcut) and the registry in $prefix/user.reg; look with: ls -R '$prefix/drive_c'"
exit "$status"
