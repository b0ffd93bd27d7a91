#!/usr/bin/env bash
# Checks every shell script of the tree (scripts/, .ci/run, tests/**/*.sh) as
# check-format.sh checks the C++ files: shellcheck finds nothing, and each is
# as shfmt leaves it with these flags (4-space indents, a space after a
# redirection: "> file"). Fix the layout with:
#   git ls-files '*.sh' .ci/run | xargs shfmt -i 4 -sr -w
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in shellcheck shfmt; do
    command -v "$tool" > /dev/null || {
        echo "check-scripts: missing $tool (Debian package $tool)" >&2
        exit 1
    }
done
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
status=0
# -x: follow the `. scripts/wine-env.sh` of the scripts that source it.
shellcheck -x "${scripts[@]}" || status=1
bad=$(shfmt -i 4 -sr -l "${scripts[@]}")
if [ -n "$bad" ]; then
    echo "check-scripts: not laid out as shfmt -i 4 -sr leaves them:" >&2
    echo "$bad" >&2
    status=1
fi
[ "$status" = 0 ] && echo "check-scripts: ${#scripts[@]} scripts ok"
exit "$status"
