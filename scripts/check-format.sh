#!/usr/bin/env bash
# Checks that every C++ file of the tree is as clang-format (.clang-format at
# the top) leaves it; lists the files that are not. Fix with:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format > /dev/null || {
    echo "check-format: missing clang-format (Debian package clang-format)" >&2
    exit 1
}
bad=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "check-format: not formatted as .clang-format says:" >&2
    echo "$bad" >&2
    exit 1
fi
echo "check-format: $(git ls-files '*.cpp' '*.h' | wc -l) files ok"
