#!/usr/bin/env bash
# NOTICE names exactly what the Windows programs are made of.
#
#   notice-test.sh NOTICE OBJDUMP MINGW_BUILD...
#
# For each build's zevupdate.exe and zevcheck.exe it reads the link map that
# the link writes beside the program (src/zevupdate.map, src/check/zevcheck.map)
# and the program's import table (OBJDUMP -p). Every archive the linker took a
# member from and every object it loaded, except our own libraries, and every
# DLL imported must be named in section 1 of NOTICE; and section 1 must name
# nothing that no program links. Exit 77 (skipped) when no build is there.
set -uo pipefail

NOTICE=$1
OBJDUMP=$2
shift 2

TMP=$(mktemp -d "${TMPDIR:-/tmp}/notice-test.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
: > "$TMP/linked"

programs=0
for build in "$@"; do
    for p in src/zevupdate src/check/zevcheck; do
        exe=$build/$p.exe
        map=$build/$p.map
        [ -f "$exe" ] || continue
        if [ ! -f "$map" ]; then
            echo "FAIL: $exe has no link map $map: reconfigure and relink that build"
            exit 1
        fi
        programs=$((programs + 1))
        # Archive members ("archive(member)" at the start of a line of the
        # first section) and objects loaded by name ("LOAD file.o").
        awk '
            /^Archive member included/ { members = 1; next }
            /^(Discarded input sections|Memory Configuration)/ { members = 0 }
            members && /^[^ \t]/ { f = $1; sub(/\(.*$/, "", f); print f }
            /^LOAD / && $2 ~ /\.o$/ { print $2 }
        ' "$map" | while read -r f; do
            name=${f##*/}
            case $name in
            libzev_*.a) continue ;;                            # our libraries
            objects.a) [[ $f == CMakeFiles/* ]] && continue ;; # the program's own objects
            esac
            echo "$name $exe"
        done >> "$TMP/linked"
        "$OBJDUMP" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' | while read -r dll; do
            echo "$dll $exe"
        done >> "$TMP/linked"
    done
done
if [ "$programs" = 0 ]; then
    echo "SKIP: no MinGW build with zevupdate.exe in: $*"
    exit 77
fi

# Section 1 of NOTICE: on an indented line whose words are all file names,
# every word; on another indented line, its first word if it is a file name.
awk '
    /^1\. / { inside = 1; next }
    /^2\. / { inside = 0 }
    inside && /^    [^ ]/ {
        all = 1
        for (i = 1; i <= NF; i++) if ($i !~ /^[A-Za-z0-9_+.-]+\.(a|o|dll|DLL)$/) all = 0
        if (all) { for (i = 1; i <= NF; i++) print $i }
        else if ($1 ~ /^[A-Za-z0-9_+.-]+\.(a|o|dll|DLL)$/) print $1
    }
' "$NOTICE" | tr '[:upper:]' '[:lower:]' | sort -u > "$TMP/named"
if [ ! -s "$TMP/named" ]; then
    echo "FAIL: $NOTICE names nothing in its section 1"
    exit 1
fi

failed=0
cut -d' ' -f1 "$TMP/linked" | tr '[:upper:]' '[:lower:]' | sort -u > "$TMP/linked-names"
while read -r name; do
    if ! grep -qxF "$name" "$TMP/named"; then
        echo "FAIL: NOTICE does not name $name, linked into $(grep -i "^$name " "$TMP/linked" | cut -d' ' -f2 | sort -u | tr '\n' ' ')"
        failed=1
    fi
done < "$TMP/linked-names"
while read -r name; do
    if ! grep -qxF "$name" "$TMP/linked-names"; then
        echo "FAIL: NOTICE names $name, which none of the $programs programs links"
        failed=1
    fi
done < "$TMP/named"
[ "$failed" = 0 ] || exit 1
echo "NOTICE names the $(wc -l < "$TMP/linked-names") archives, objects and DLLs of $programs programs"
