#!/usr/bin/env bash
# Round trips on two real release pairs: the same Debian package in bookworm
# and in bookworm-backports, unpacked, as OLD and NEW install folders.
#   cmake-data 3.25.1 -> 3.31.6  usr/share/cmake-3.x: 23 names with spaces,
#                                Modules/CUDA gone in NEW
#   gajim 1.7.3 -> 1.8.4         the whole package: its dist-info folder gone
#                                in NEW, a symbolic link (--follow-links)
# For each: zevgen writes the update, zevcheck --strict passes it (exit 0),
# zevtry --expect NEW succeeds on a copy of OLD (exit 0), and neither tree
# changes (a checksum of every entry before and after). Prints the time of
# each program.
#
# Needs the network (apt-get download, after apt-get update with
# bookworm-backports in the sources), so it is a documented benchmark, not a
# test of the test lane. Usage:
#   scripts/real-pairs.sh [--bin DIR] [WORKDIR]
# DIR holds the programs' build (default build/program: cmake --build
# --preset program --target zevgen zevcheck zevtry); WORKDIR keeps the
# downloads (default build/real-pairs).
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/program
if [ "${1:-}" = "--bin" ]; then
    bin=$2
    shift 2
fi
work=${1:-build/real-pairs}
zevgen=$bin/src/gen/zevgen
zevcheck=$bin/src/check/zevcheck
zevtry=$bin/src/try/zevtry
for program in "$zevgen" "$zevcheck" "$zevtry"; do
    [ -x "$program" ] || {
        echo "real-pairs: no $program; build it first" >&2
        exit 2
    }
done
zevgen=$(realpath "$zevgen")
zevcheck=$(realpath "$zevcheck")
zevtry=$(realpath "$zevtry")
mkdir -p "$work"
cd "$work"

# Downloads a package's version once and unpacks it into a folder of its name.
unpack() {
    local package=$1 version=$2 folder="$1_$2"
    if [ ! -d "$folder" ]; then
        apt-get download "$package=$version" > /dev/null
        mkdir "$folder.part"
        dpkg-deb -x "${package}_${version}_all.deb" "$folder.part"
        mv "$folder.part" "$folder"
    fi
}

# A checksum of every entry below a folder: names, kinds, modes, link
# targets and contents.
tree_sum() {
    (cd "$1" && find . -printf '%p %y %m %l\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z |
        xargs -0 sha256sum) | sha256sum
}

seconds() {
    local start=$1
    echo "$(($(date +%s%N) - start))" | awk '{ printf "%.2f", $1 / 1e9 }'
}

# round_trip NAME OLD NEW [zevgen options] -- [zevtry options]
round_trip() {
    local name=$1 old=$2 new=$3
    shift 3
    local gen_options=() try_options=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        gen_options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    try_options=("$@")
    local old_sum new_sum start files
    old_sum=$(tree_sum "$old")
    new_sum=$(tree_sum "$new")
    files=$(find "$old" -type f | wc -l)
    rm -rf "update-$name"

    start=$(date +%s%N)
    "$zevgen" -o "update-$name" --key "Software\\Example\\$name" --name "$name" "${gen_options[@]}" \
        "$old" "$new" > "zevgen-$name.log" 2>&1 || {
        cat "zevgen-$name.log" >&2
        return 1
    }
    local gen_time check_time try_time
    gen_time=$(seconds "$start")
    start=$(date +%s%N)
    "$zevcheck" --strict "update-$name" > "zevcheck-$name.log" || {
        cat "zevcheck-$name.log" >&2
        return 1
    }
    check_time=$(seconds "$start")
    start=$(date +%s%N)
    "$zevtry" "${try_options[@]}" --expect "$new" "update-$name" "$old" > "zevtry-$name.log" 2>&1 || {
        tail -n 30 "zevtry-$name.log" >&2
        return 1
    }
    try_time=$(seconds "$start")
    [ "$(tree_sum "$old")" = "$old_sum" ] || {
        echo "real-pairs: $old changed" >&2
        return 1
    }
    [ "$(tree_sum "$new")" = "$new_sum" ] || {
        echo "real-pairs: $new changed" >&2
        return 1
    }
    echo "$name: $files files in OLD; $(sed -n 's/^zevgen: .*: \([0-9]* lines, .*\)/\1/p' "zevgen-$name.log");" \
        "zevgen ${gen_time} s, zevcheck --strict ${check_time} s, zevtry --expect ${try_time} s;" \
        "folders left behind: $(grep -c '^  ' "zevgen-$name.log" || true)"
}

unpack cmake-data 3.25.1-1
unpack cmake-data 3.31.6-2~bpo12+1
unpack gajim 1.7.3-2
unpack gajim 1.8.4-1~bpo12+1

round_trip cmake cmake-data_3.25.1-1/usr/share/cmake-3.25 "cmake-data_3.31.6-2~bpo12+1/usr/share/cmake-3.31" \
    -- --exe cmake.exe
round_trip gajim gajim_1.7.3-2 "gajim_1.8.4-1~bpo12+1" --follow-links -- --exe gajim.exe
echo "real-pairs: both round trips exact; OLD and NEW unchanged"
