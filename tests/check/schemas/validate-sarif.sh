#!/usr/bin/env bash
# Validates SARIF logs as a CI system that reads them would: against the
# SARIF 2.1.0 schema (validate.py) and with the SARIF multitool's own rules,
# its default ones and GitHub's (npm package @microsoft/sarif-multitool-linux,
# installed by scripts/install-deps.sh). Any error or warning fails; notes
# are advice and pass.
#
#   validate-sarif.sh LOG...
#
# Exit status 0 when every log passes, 1 when one does not (the findings on
# standard error), 77 when a validator is missing (outside CI, where a
# missing validator is a missing install step and fails).
set -uo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
missing() {
    echo "validate-sarif: $*" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 77
}

wrapper=$(command -v sarif-multitool-linux) || missing "the SARIF multitool is not installed (scripts/install-deps.sh)"
# The npm wrapper hands its arguments to a shell, which splits "Sarif;Gh"
# at the semicolon: the program beside it is run instead.
multitool=$(dirname "$(readlink -f "$wrapper")")/Sarif.Multitool
[ -x "$multitool" ] || missing "no $multitool"

TMP=$(mktemp -d "${TMPDIR:-/tmp}/validate-sarif.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
failed=0
for log in "$@"; do
    /usr/bin/python3 "$HERE/validate.py" "$HERE/sarif-2.1.0-rtm.5.json" "$log"
    status=$?
    [ "$status" = 77 ] && missing "python3-jsonschema is not installed"
    [ "$status" = 0 ] || failed=1
    rm -f "$TMP/out.sarif"
    if ! "$multitool" validate --rule-kind "Sarif;Gh" -o "$TMP/out.sarif" "$log" > "$TMP/out.txt" 2>&1; then
        cat "$TMP/out.txt" >&2
        failed=1
        continue
    fi
    if grep -E ": (error|warning) [A-Z]+[0-9]+" "$TMP/out.txt" >&2; then
        failed=1
    fi
done
exit $failed
