#!/usr/bin/env bash
# The names the Linux tarball holds, sorted, as tar lists them (folders
# without their final /): the four programs, their manual pages, README.md,
# LICENSE, NOTICE and docs/ as committed.
#
#   tar-names.sh SOURCE_DIR TOP
set -euo pipefail

ROOT=$1
TOP=$2
{
    echo "$TOP"
    for f in LICENSE NOTICE README.md zevcheck zevgen zevtry zevupdate man man/man1; do echo "$TOP/$f"; done
    for p in zevcheck zevgen zevtry zevupdate; do echo "$TOP/man/man1/$p.1"; done
    if git -C "$ROOT" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git -C "$ROOT" ls-files docs
    else
        (cd "$ROOT" && find docs -type f)
    fi | sed "s|^|$TOP/|"
    # The folders of docs/ and below.
    (cd "$ROOT" && find docs -type d) | sed "s|^|$TOP/|"
} | LC_ALL=C sort
