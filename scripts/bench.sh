#!/usr/bin/env bash
# Times whole update runs side by side with their limit, on the same disk in
# the same run, and prints ratios, growth per doubling and peak memory:
#
#   Linux host (headless face): CP of N files of 4 KiB (one wildcard line)
#     against `cp -r` of the same files; the same update written as one CP
#     line per file, against `cp` and against the wildcard line; zevcheck on
#     such a script against the updater's start to its first dialog, and zevtry
#     on it against the updater's run; loading an UPDATE of L lines to the
#     first dialog; a start over a user.reg of K sibling keys (the target's key
#     present, or created and so written into the file) against the same start
#     over a 4-line user.reg; Google Benchmark micro benchmarks
#     (build/linux/bench/zev_bench)
#   Windows program (x86_64) under Wine: the same CP of N files, as one
#     wildcard line and as one line per file, against a plain CopyFileA loop
#     in the same prefix (bench/winbench.exe)
#   with --terminal: the terminal face's answer to keys during a CP of N files
#     (build/linux/bench/zev_termkeys: a key every half second in a
#     pseudo-terminal of 80x25, timed from its write to the screen's change)
#
#   scripts/bench.sh [--smoke] [--sizes "1000 10000"] [--lines "1000 10000 100000"] [--hive-keys "150000"]
#                    [--file-lines "10000 100000"] [--tool-lines "100000"] [--wine-file-lines "1000 4000"]
#                    [--wine-sizes "250 1000"] [--no-wine] [--wine-no-theme] [--no-micro] [--no-growth] [--repeat R]
#                    [--linux-program PATH] [--tools-dir DIR] [--win-build DIR] [--label TEXT]
#                    [--terminal] [--terminal-sizes "100000"]
#
# --file-lines: sizes of the update written as one CP line per file;
# --tool-lines: sizes of that script for zevcheck and zevtry (built in
# --tools-dir, default build/linux/src: check/zevcheck, try/zevtry);
# --wine-file-lines: its sizes under Wine. An empty list leaves a row out.
#
# --wine-no-theme turns Wine's visual theme off in the prefix (it is on in a
# new one): under the theme each scroll bar that the log box redraws costs a
# few wineserver round trips per part, most of the program's time per file.
#
# Every size N is also run at 2N for the growth factor time(2N)/time(N)
# (not with --no-growth: the rows of one line per file then give the growth
# per doubling between their sizes, (time(M)/time(N))^(1/log2(M/N))).
# Times are medians of R runs (default 3); "load" is the 1-minute load
# average as the runs of a size end (the machine may be shared). --smoke runs the smallest sizes
# once, to prove that the benchmark works: it is not a timed test, and fails
# only when a run does not end as it should.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

SIZES="1000 10000"
LINES="1000 10000 100000"
HIVE_KEYS=150000
WINE_SIZES="250 1000"
FILE_LINES="10000 100000"
TOOL_LINES=100000
WINE_FILE_LINES="1000 4000"
REPEAT=3
WINE_ON=1
WINE_THEME=1
MICRO=1
LINUX_PROGRAM=$ROOT/build/linux/src/zevupdate
TOOLS_DIR=$ROOT/build/linux/src
MICRO_PROGRAM=$ROOT/build/linux/bench/zev_bench
TERMKEYS_PROGRAM=$ROOT/build/linux/bench/zev_termkeys
TERMINAL=0
TERMINAL_SIZES=100000
TERMINAL_MIN_KEYS=1
WIN_BUILD=$ROOT/build/mingw-x86_64
LABEL=""
while [ $# -gt 0 ]; do
    case $1 in
    --smoke)
        SIZES=50 LINES=200 HIVE_KEYS=2000 WINE_SIZES=20 REPEAT=1 SMOKE=1 TERMINAL_SIZES=2000 TERMINAL_MIN_KEYS=0
        FILE_LINES=50 TOOL_LINES=100 WINE_FILE_LINES=20
        ;;
    --sizes)
        SIZES=$2
        shift
        ;;
    --lines)
        LINES=$2
        shift
        ;;
    --hive-keys)
        HIVE_KEYS=$2
        shift
        ;;
    --wine-sizes)
        WINE_SIZES=$2
        shift
        ;;
    --file-lines)
        FILE_LINES=$2
        shift
        ;;
    --tool-lines)
        TOOL_LINES=$2
        shift
        ;;
    --wine-file-lines)
        WINE_FILE_LINES=$2
        shift
        ;;
    --tools-dir)
        TOOLS_DIR=$2
        shift
        ;;
    --no-wine) WINE_ON=0 ;;
    --wine-no-theme) WINE_THEME=0 ;;
    --no-micro) MICRO=0 ;;
    --no-growth) GROWTH=0 ;;
    --repeat)
        REPEAT=$2
        shift
        ;;
    --linux-program)
        LINUX_PROGRAM=$2
        shift
        ;;
    --win-build)
        WIN_BUILD=$2
        shift
        ;;
    --label)
        LABEL=" ($2)"
        shift
        ;;
    --terminal) TERMINAL=1 ;;
    --terminal-sizes)
        TERMINAL_SIZES=$2
        shift
        ;;
    *)
        echo "bench: unknown option $1" >&2
        exit 2
        ;;
    esac
    shift
done
SMOKE=${SMOKE:-0}
GROWTH=${GROWTH:-1}

[ -x "$LINUX_PROGRAM" ] || {
    echo "bench: build $LINUX_PROGRAM first" >&2
    exit 1
}
[ -x /usr/bin/time ] || {
    echo "bench: /usr/bin/time missing (Debian package time)" >&2
    exit 1
}
ZEVCHECK=$TOOLS_DIR/check/zevcheck
ZEVTRY=$TOOLS_DIR/try/zevtry
if [ -n "${TOOL_LINES// /}" ]; then
    for tool in "$ZEVCHECK" "$ZEVTRY"; do
        [ -x "$tool" ] || {
            echo "bench: build $tool first" >&2
            exit 1
        }
    done
fi
[ "$TERMINAL" = 0 ] || [ -x "$TERMKEYS_PROGRAM" ] || {
    echo "bench: build $TERMKEYS_PROGRAM first" >&2
    exit 1
}

# On the disk of the build, where cp copies too.
mkdir -p "$ROOT/build"
WORK=$(mktemp -d "$ROOT/build/bench.XXXXXX")
cleanup() {
    if [ "$WINE_ON" = 1 ] && declare -F wine_env_stop > /dev/null; then wine_env_stop; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# Growth per doubling from time $2 at size $1 to time $4 at size $3:
# (t2/t1)^(1/log2(n2/n1)), which is t(2N)/t(N) for sizes N and 2N.
per_doubling() {
    awk -v n1="$1" -v t1="$2" -v n2="$3" -v t2="$4" \
        'BEGIN { if (t1 > 0 && n2 > n1) printf "%.2f", exp(log(t2 / t1) * log(2) / log(n2 / n1)); else print "-" }'
}

# The next larger size after $1 in the list $2, or nothing.
next_size() {
    local n
    for n in $2; do
        if [ "$n" -gt "$1" ]; then
            echo "$n"
            return
        fi
    done
}

# doubled "1000 10000" -> "1000 2000 10000 20000"
doubled() {
    for n in $1; do
        echo "$n"
        [ "$GROWTH" = 0 ] || echo $((2 * n))
    done | sort -gu | tr '\n' ' '
}

# N files of 4 KiB in DIR/files, named f000000.dat ...
make_files() {
    mkdir -p "$1/files"
    head -c $(($2 * 4096)) /dev/urandom | (cd "$1/files" && split -b 4096 -a 7 -d --additional-suffix=.dat - f)
}

crlf() { sed 's/$/\r/'; }

# The target's REG line and one CP line per file of make_files: the update of
# the wildcard line, spelled out name by name.
one_line_per_file() {
    printf 'REG Software\\Bench\\App App "Bench,1.0"\n'
    seq -f 'CP files\\f%07.0f.dat ""' 0 $(($1 - 1))
}

# DIR/updater: the Linux program beside N files and an UPDATE that copies them
# all into C:\Apps\Bench of DIR/prefix, where the program is installed.
make_cp_updater() {
    mkdir -p "$1/updater" "$1/prefix/drive_c/Apps/Bench"
    cp "$LINUX_PROGRAM" "$1/updater/zevupdate"
    make_files "$1/updater" "$2"
    printf 'REG Software\\Bench\\App App "Bench,1.0"\nCP files\\*.dat ""\n' | crlf > "$1/updater/UPDATE"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Bench\\App]\n"ExecuteProgram"="C:\\\\Apps\\\\Bench\\\\app.exe"\n' \
        > "$1/prefix/user.reg"
}

# ---------------------------------------------------------------- Linux host

loadavg() { cut -d' ' -f1 /proc/loadavg; }

# One run of the update in DIR/updater (of N files) into an emptied target,
# run to its end and left; prints the elapsed time and the peak RSS in KiB.
time_linux_run() {
    local dir=$1 n=$2
    rm -rf "$dir/prefix/drive_c/Apps/Bench"
    mkdir -p "$dir/prefix/drive_c/Apps/Bench"
    sync
    printf 'click 1\ndump\nclick 2\n' |
        ZEVUPDATE_FACE=headless ZEVUPDATE_PREFIX=$dir/prefix /usr/bin/time -f '%e %M' -o "$dir/time" \
            "$dir/updater/zevupdate" > "$dir/out" 2> "$dir/err" || true
    if ! grep -q 'アップデートを終了しました。' "$dir/out" ||
        [ "$(find "$dir/prefix/drive_c/Apps/Bench" -name '*.dat' | wc -l)" -ne "$n" ]; then
        echo "bench: the run of $n files did not end as it should:" >&2
        tail -5 "$dir/out" "$dir/err" >&2
        exit 1
    fi
    cat "$dir/time"
}

# `cp -r` of the N files into a new folder; prints its elapsed time.
time_cp() {
    rm -rf "$1/cp"
    mkdir -p "$1/cp"
    sync
    /usr/bin/time -f '%e' -o "$1/time" cp -r "$1/updater/files/." "$1/cp/"
    cat "$1/time"
}

declare -A LINUX_T LINUX_CP LINUX_RSS LINUX_LOAD
echo "== Linux host$LABEL: $LINUX_PROGRAM"
for n in $(doubled "$SIZES"); do
    dir=$WORK/linux-$n
    make_cp_updater "$dir" "$n"
    times=() cps=() rss=0
    for _ in $(seq "$REPEAT"); do
        r=$(time_linux_run "$dir" "$n")
        read -r t m <<< "$r"
        times+=("$t")
        [ "$m" -gt "$rss" ] && rss=$m
        r=$(time_cp "$dir")
        cps+=("$r")
    done
    LINUX_T[$n]=$(printf '%s\n' "${times[@]}" | median)
    LINUX_CP[$n]=$(printf '%s\n' "${cps[@]}" | median)
    LINUX_RSS[$n]=$((rss / 1024))
    LINUX_LOAD[$n]=$(loadavg)
    rm -rf "$dir"
done
echo "| files | zevupdate (s) | cp (s) | ratio | peak RSS (MiB) | growth time(2N)/time(N) | load |"
echo "|---|---|---|---|---|---|---|"
for n in $(doubled "$SIZES"); do
    growth="-"
    [ -n "${LINUX_T[$((2 * n))]:-}" ] && growth=$(ratio "${LINUX_T[$((2 * n))]}" "${LINUX_T[$n]}")
    echo "| $n | ${LINUX_T[$n]} | ${LINUX_CP[$n]} | $(ratio "${LINUX_T[$n]}" "${LINUX_CP[$n]}") | ${LINUX_RSS[$n]} | $growth | ${LINUX_LOAD[$n]} |"
done

# The same update as one CP line per file, the wildcard line and cp taking
# turns in each round.
declare -A LINES_T LINES_WILD LINES_CP LINES_RSS LINES_LOAD
sizes=$(doubled "$FILE_LINES")
for n in $sizes; do
    dir=$WORK/file-lines-$n
    make_cp_updater "$dir" "$n"
    mv "$dir/updater/UPDATE" "$dir/wildcard"
    one_line_per_file "$n" | crlf > "$dir/lines"
    times=() wilds=() cps=() rss=0
    for _ in $(seq "$REPEAT"); do
        cp "$dir/lines" "$dir/updater/UPDATE"
        r=$(time_linux_run "$dir" "$n")
        read -r t m <<< "$r"
        times+=("$t")
        [ "$m" -gt "$rss" ] && rss=$m
        cp "$dir/wildcard" "$dir/updater/UPDATE"
        r=$(time_linux_run "$dir" "$n")
        read -r t _ <<< "$r"
        wilds+=("$t")
        r=$(time_cp "$dir")
        cps+=("$r")
    done
    LINES_T[$n]=$(printf '%s\n' "${times[@]}" | median)
    LINES_WILD[$n]=$(printf '%s\n' "${wilds[@]}" | median)
    LINES_CP[$n]=$(printf '%s\n' "${cps[@]}" | median)
    LINES_RSS[$n]=$((rss / 1024))
    LINES_LOAD[$n]=$(loadavg)
    rm -rf "$dir"
done
if [ -n "${sizes// /}" ]; then
    echo
    echo "| files, one CP line each | zevupdate (s) | one wildcard line (s) | cp (s) | ratio to cp | ratio to the wildcard line | peak RSS (MiB) | growth per doubling | load |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for n in $sizes; do
        growth="-" m=$(next_size "$n" "$sizes")
        [ -z "$m" ] || growth=$(per_doubling "$n" "${LINES_T[$n]}" "$m" "${LINES_T[$m]}")
        echo "| $n | ${LINES_T[$n]} | ${LINES_WILD[$n]} | ${LINES_CP[$n]} | $(ratio "${LINES_T[$n]}" "${LINES_CP[$n]}") |" \
            "$(ratio "${LINES_T[$n]}" "${LINES_WILD[$n]}") | ${LINES_RSS[$n]} | $growth | ${LINES_LOAD[$n]} |"
    done
fi

# The script checker and the try run on that script, each beside the
# updater's own work on it: zevcheck against the start to the first dialog
# (both read the whole script), zevtry against the run. zevtry copies the
# update folder without the program, as zevgen lays it out without
# --program, and keeps its prefix on this disk.
time_tool() {
    local dir=$1 what=$2
    shift 2
    if ! TMPDIR=$dir/tmp ZEVUPDATE_PREFIX=$dir/tool-prefix /usr/bin/time -f '%e' -o "$dir/time" "$@" \
        > "$dir/tool-out" 2>&1; then
        echo "bench: $what did not end as it should:" >&2
        tail -5 "$dir/tool-out" >&2
        exit 1
    fi
    cat "$dir/time"
}

declare -A TOOL_START TOOL_CHECK TOOL_RUN TOOL_TRY TOOL_LOAD
sizes=$(doubled "$TOOL_LINES")
for n in $sizes; do
    dir=$WORK/tool-lines-$n
    make_cp_updater "$dir" "$n"
    one_line_per_file "$n" | crlf > "$dir/updater/UPDATE"
    mkdir -p "$dir/old" "$dir/tmp" "$dir/tool-prefix"
    echo app > "$dir/old/app.exe"
    starts=() checks=() runs=() tries=()
    for _ in $(seq "$REPEAT"); do
        printf 'dump\n' | ZEVUPDATE_FACE=headless ZEVUPDATE_PREFIX=$dir/prefix /usr/bin/time -f '%e' \
            -o "$dir/time" "$dir/updater/zevupdate" > "$dir/out" 2>&1 || true
        if ! grep -q 'アップデート対象ソフトが 1 本インストールされています。' "$dir/out"; then
            echo "bench: the start over $n CP lines did not show its dialog:" >&2
            tail -5 "$dir/out" >&2
            exit 1
        fi
        starts+=("$(cat "$dir/time")")
        r=$(time_tool "$dir" "zevcheck over $n CP lines" "$ZEVCHECK" "$dir/updater/UPDATE")
        checks+=("$r")
        r=$(time_linux_run "$dir" "$n")
        read -r t _ <<< "$r"
        runs+=("$t")
        mv "$dir/updater/zevupdate" "$dir/zevupdate"
        r=$(time_tool "$dir" "zevtry over $n CP lines" "$ZEVTRY" --exe app.exe "$dir/updater" "$dir/old")
        tries+=("$r")
        mv "$dir/zevupdate" "$dir/updater/zevupdate"
        grep -q '^result: succeeded' "$dir/tool-out" || {
            echo "bench: the try of $n CP lines did not succeed:" >&2
            tail -5 "$dir/tool-out" >&2
            exit 1
        }
    done
    TOOL_START[$n]=$(printf '%s\n' "${starts[@]}" | median)
    TOOL_CHECK[$n]=$(printf '%s\n' "${checks[@]}" | median)
    TOOL_RUN[$n]=$(printf '%s\n' "${runs[@]}" | median)
    TOOL_TRY[$n]=$(printf '%s\n' "${tries[@]}" | median)
    TOOL_LOAD[$n]=$(loadavg)
    rm -rf "$dir"
done
if [ -n "${sizes// /}" ]; then
    echo
    echo "| CP lines, one per file | start to first dialog (s) | zevcheck (s) | ratio | run (s) | zevtry (s) | ratio | growth per doubling zevcheck / zevtry | load |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for n in $sizes; do
        growth="-" m=$(next_size "$n" "$sizes")
        [ -z "$m" ] || growth="$(per_doubling "$n" "${TOOL_CHECK[$n]}" "$m" "${TOOL_CHECK[$m]}") / $(per_doubling "$n" "${TOOL_TRY[$n]}" "$m" "${TOOL_TRY[$m]}")"
        echo "| $n | ${TOOL_START[$n]} | ${TOOL_CHECK[$n]} | $(ratio "${TOOL_CHECK[$n]}" "${TOOL_START[$n]}") |" \
            "${TOOL_RUN[$n]} | ${TOOL_TRY[$n]} | $(ratio "${TOOL_TRY[$n]}" "${TOOL_RUN[$n]}") | $growth | ${TOOL_LOAD[$n]} |"
    done
fi

if [ "$TERMINAL" = 1 ]; then
    echo
    echo "| files | terminal face: keys answered during the run | load |"
    echo "|---|---|---|"
    for n in $TERMINAL_SIZES; do
        dir=$WORK/terminal-$n
        make_cp_updater "$dir" "$n"
        sync
        if ! answer=$("$TERMKEYS_PROGRAM" "$dir/updater/zevupdate" "$dir/prefix" "$TERMINAL_MIN_KEYS"); then
            echo "bench: the terminal run of $n files did not end as it should: $answer" >&2
            exit 1
        fi
        if [ "$(find "$dir/prefix/drive_c/Apps/Bench" -name '*.dat' | wc -l)" -ne "$n" ]; then
            echo "bench: the terminal run of $n files did not copy them all" >&2
            exit 1
        fi
        echo "| $n | $answer | $(loadavg) |"
        rm -rf "$dir"
    done
fi

echo
echo "| UPDATE lines | start to first dialog and exit (s) | peak RSS (MiB) |"
echo "|---|---|---|"
for l in $LINES; do
    dir=$WORK/lines-$l
    mkdir -p "$dir/updater" "$dir/prefix"
    cp "$LINUX_PROGRAM" "$dir/updater/zevupdate"
    {
        echo 'REG Software\Bench\App App "Bench,1.0"'
        seq -f 'RM nothing%.0f.tmp' 1 "$l"
    } | crlf > "$dir/updater/UPDATE"
    times=() rss=0
    for _ in $(seq "$REPEAT"); do
        ZEVUPDATE_FACE=headless ZEVUPDATE_PREFIX=$dir/prefix /usr/bin/time -f '%e %M' -o "$dir/time" \
            "$dir/updater/zevupdate" < /dev/null > "$dir/out" 2>&1 || true
        read -r t m < "$dir/time"
        times+=("$t")
        [ "$m" -gt "$rss" ] && rss=$m
    done
    echo "| $l | $(printf '%s\n' "${times[@]}" | median) | $((rss / 1024)) |"
    rm -rf "$dir"
done

# K sibling keys, each with its program's path: about 75 bytes a key.
make_hive() {
    {
        printf 'REGEDIT4\n\n'
        seq -f '%06.0f' 1 "$2" |
            awk '{ printf "[HKEY_CURRENT_USER\\Software\\Bench\\K%s]\n\"ExecuteProgram\"=\"C:\\\\A\\\\k.exe\"\n\n", $1 }'
    } > "$1"
}

# Start to the first dialog and exit, over the user.reg in $2 (copied in
# afresh before each run), the dialog showing the text $3; prints the median
# elapsed time, the median CPU time (user + system: what the load of a shared
# machine changes least) and the peak RSS in KiB.
time_start() {
    local dir=$1 hive=$2 shown=$3 times=() cpus=() rss=0 t u s m
    for _ in $(seq "$REPEAT"); do
        cp "$hive" "$dir/prefix/user.reg"
        sync
        printf 'dump\n' | ZEVUPDATE_FACE=headless ZEVUPDATE_PREFIX=$dir/prefix /usr/bin/time -f '%e %U %S %M' \
            -o "$dir/time" "$dir/updater/zevupdate" > "$dir/out" 2>&1 || true
        if ! grep -q "$shown" "$dir/out"; then
            echo "bench: the start over $hive did not show $shown:" >&2
            tail -5 "$dir/out" >&2
            exit 1
        fi
        read -r t u s m < "$dir/time"
        times+=("$t")
        cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')")
        [ "$m" -gt "$rss" ] && rss=$m
    done
    echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median) $rss"
}

echo "| user.reg keys (MB) | key present: s (CPU s) | key created, file written: s (CPU s) | limit: 4-line user.reg: s (CPU s) | peak RSS present / created (MiB) | load |"
echo "|---|---|---|---|---|---|"
for k in $HIVE_KEYS; do
    dir=$WORK/hive-$k
    mkdir -p "$dir/updater" "$dir/prefix"
    cp "$LINUX_PROGRAM" "$dir/updater/zevupdate"
    make_hive "$dir/big.reg" "$k"
    middle=$(printf 'K%06d' $(((k + 1) / 2)))
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Bench\\%s]\n"ExecuteProgram"="C:\\\\A\\\\k.exe"\n' "$middle" \
        > "$dir/small.reg"
    printf 'REG Software\\Bench\\%s App "Bench,1.0"\n' "$middle" | crlf > "$dir/updater/UPDATE"
    installed='アップデート対象ソフトが 1 本インストールされています。'
    r=$(time_start "$dir" "$dir/big.reg" "$installed")
    read -r present present_cpu present_rss <<< "$r"
    r=$(time_start "$dir" "$dir/small.reg" "$installed")
    read -r small small_cpu _ <<< "$r"
    printf 'REG Software\\Bench\\New App "Bench,1.0"\n' | crlf > "$dir/updater/UPDATE"
    r=$(time_start "$dir" "$dir/big.reg" 'アップデート対象ソフトがインストールされていません。')
    read -r created created_cpu created_rss <<< "$r"
    if ! grep -q 'Software\\Bench\\New\]' "$dir/prefix/user.reg"; then
        echo "bench: the start did not write the key it created into user.reg" >&2
        exit 1
    fi
    mb=$(awk -v b="$(stat -c %s "$dir/big.reg")" 'BEGIN { printf "%.1f", b / 1e6 }')
    echo "| $k ($mb) | $present ($present_cpu) | $created ($created_cpu) | $small ($small_cpu) |" \
        "$((present_rss / 1024)) / $((created_rss / 1024)) | $(loadavg) |"
    rm -rf "$dir"
done

if [ "$MICRO" = 1 ] && [ -x "$MICRO_PROGRAM" ]; then
    echo
    if [ "$SMOKE" = 1 ]; then
        "$MICRO_PROGRAM" --benchmark_filter='/1000$' --benchmark_min_time=0.01
    else
        "$MICRO_PROGRAM" --benchmark_min_time=0.2
    fi
fi

# ---------------------------------------------------------------- Wine

[ "$WINE_ON" = 1 ] || exit 0
for f in src/zevupdate.exe bench/winbench.exe; do
    [ -f "$WIN_BUILD/$f" ] || {
        echo "bench: build $WIN_BUILD/$f first (cmake --preset mingw-x86_64)" >&2
        exit 1
    }
done
# shellcheck source=scripts/wine-env.sh
. "$ROOT/scripts/wine-env.sh"
echo
theme=""
[ "$WINE_THEME" = 1 ] || theme=", Wine's theme off"
echo "== Windows program under Wine$LABEL$theme: $WIN_BUILD/src/zevupdate.exe"
wine_options=()
[ "$WINE_THEME" = 1 ] || wine_options=(--no-theme)
wine_env_start "$WORK" "${wine_options[@]}"
C=$WINEPREFIX/drive_c
cp "$WIN_BUILD/bench/winbench.exe" "$C/winbench.exe"
wine_run reg add 'HKCU\Software\Bench\App' /v ExecuteProgram /d 'C:\Apps\Bench\app.exe' /f > /dev/null 2>&1
declare -A WINE_T WINE_CP WINE_LOAD WINE_AVG
# wine_rows SIZES one-line|wildcard: the runs and the CopyFileA loop at each
# size, into the tables above, by size.
wine_rows() {
    local n dir
    for n in $1; do
        dir=$C/bench/$n
        mkdir -p "$dir/updater"
        cp "$WIN_BUILD/src/zevupdate.exe" "$dir/updater/"
        make_files "$dir/updater" "$n"
        if [ "$2" = one-line ]; then
            one_line_per_file "$n" | crlf > "$dir/updater/UPDATE"
        else
            printf 'REG Software\\Bench\\App App "Bench,1.0"\nCP files\\*.dat ""\n' | crlf > "$dir/updater/UPDATE"
        fi
        wine_size "$dir" "$n"
        rm -rf "$dir"
    done
}

wine_size() {
    local dir=$1 n=$2 line words runs=() cps=() loads=() avgs=()
    for _ in $(seq "$REPEAT"); do
        rm -rf "$C/Apps/Bench" "$dir/cp"
        mkdir -p "$C/Apps/Bench" "$dir/cp"
        sync
        line=$(cd "$C" && wine_run 'C:\winbench.exe' run "C:\\bench\\$n\\updater" 2> /dev/null | tr -d '\r')
        read -r -a words <<< "$line"
        if [ "${words[0]:-}" != run ] || [ "${words[4]:-}" != ok ] || [ "$(find "$C/Apps/Bench" -name '*.dat' | wc -l)" -ne "$n" ]; then
            echo "bench: the Wine run of $n files did not end as it should: $line" >&2
            exit 1
        fi
        loads+=("${words[1]}") runs+=("${words[2]}")
        sync
        line=$(cd "$C" && wine_run 'C:\winbench.exe' copy "C:\\bench\\$n\\updater\\files" "C:\\bench\\$n\\cp" 2> /dev/null | tr -d '\r')
        read -r -a words <<< "$line"
        if [ "${words[0]:-}" != copy ] || [ "${words[1]:-}" != "$n" ]; then
            echo "bench: the CopyFileA loop failed: $line" >&2
            exit 1
        fi
        cps+=("${words[2]}")
        avgs+=("$(cut -d' ' -f1 /proc/loadavg)")
    done
    WINE_T[$n]=$(printf '%s\n' "${runs[@]}" | median)
    WINE_CP[$n]=$(printf '%s\n' "${cps[@]}" | median)
    WINE_LOAD[$n]=$(printf '%s\n' "${loads[@]}" | median)
    WINE_AVG[$n]=$(printf '%s\n' "${avgs[@]}" | median)
}

# wine_table SIZES: the rows of the sizes run last.
wine_table() {
    local n m growth extra
    echo "| files | start to dialog (ms) | run (ms) | CopyFileA loop (ms) | ratio | beyond the loop per file (ms) | growth per doubling | load average |"
    echo "|---|---|---|---|---|---|---|---|"
    for n in $1; do
        growth="-" m=$(next_size "$n" "$1")
        [ -z "$m" ] || growth=$(per_doubling "$n" "${WINE_T[$n]}" "$m" "${WINE_T[$m]}")
        extra=$(awk -v a="${WINE_T[$n]}" -v b="${WINE_CP[$n]}" -v n="$n" 'BEGIN { printf "%.2f", (a - b) / n }')
        echo "| $n | ${WINE_LOAD[$n]} | ${WINE_T[$n]} | ${WINE_CP[$n]} | $(ratio "${WINE_T[$n]}" "${WINE_CP[$n]}") | $extra | $growth | ${WINE_AVG[$n]} |"
    done
}

sizes=$(doubled "$WINE_SIZES")
wine_rows "$sizes" wildcard
wine_table "$sizes"
sizes=$(doubled "$WINE_FILE_LINES")
if [ -n "${sizes// /}" ]; then
    echo
    echo "One CP line per file:"
    wine_rows "$sizes" one-line
    wine_table "$sizes"
fi
