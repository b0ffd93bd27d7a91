#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang, AddressSanitizer + UBSan)
# and fuzzes each one in turn, starting from its seed corpus in fuzz/corpus/.
#
#   scripts/fuzz.sh                      every target for 30 seconds
#   scripts/fuzz.sh --minutes 10         every target for 10 minutes
#   scripts/fuzz.sh --seconds 5 paths    only the named targets
#
# New inputs that reach new code are kept in build/fuzz/work/<target>/ (not
# in the tree: add one to fuzz/corpus/<target>/ by hand when it is worth
# keeping). An input that crashes or breaks a target's check is saved as
# build/fuzz/findings/<target>/crash-* and fails the run; replay it with
#   build/fuzz/fuzz/fuzz_<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds)
        seconds="$2"
        shift 2
        ;;
    --minutes)
        seconds=$(($2 * 60))
        shift 2
        ;;
    -h | --help)
        sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "fuzz.sh: unknown option $1" >&2
        exit 2
        ;;
    *)
        targets+=("$1")
        shift
        ;;
    esac
done

cmake --preset fuzz > /dev/null
cmake --build --preset fuzz --target fuzz_targets
if [ ${#targets[@]} -eq 0 ]; then
    # (the list has no line end, so read reports end of file)
    read -r -a targets < <(tr ';' ' ' < build/fuzz/fuzz/targets.txt) || true
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
failed=()
for t in "${targets[@]}"; do
    binary=build/fuzz/fuzz/fuzz_$t
    seeds=fuzz/corpus/$t
    if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
        echo "fuzz.sh: no target $t" >&2
        exit 2
    fi
    # Absolute: a target may change the current directory while it runs.
    work=$PWD/build/fuzz/work/$t
    findings=$PWD/build/fuzz/findings/$t
    log=$PWD/build/fuzz/work/$t.log
    mkdir -p "$work" "$findings"
    status=0
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work" "$seeds" > "$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -ne 0 ]; then
        echo "fuzz $t: FAILED after ${runs:-?} runs (exit $status); log $log:"
        grep -E 'fuzz check failed|ERROR|SUMMARY|Test unit written' "$log" | head -n 10 | sed 's/^/  /'
        failed+=("$t")
    else
        echo "fuzz $t: ${runs:-?} runs in ${seconds}s, no findings (corpus $(find "$work" -maxdepth 1 -type f | wc -l) inputs)"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in ${failed[*]}" >&2
    exit 1
fi
