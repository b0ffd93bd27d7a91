#!/usr/bin/env bash
# Runs every shell block of README.md (or of the Markdown files named),
# verbatim and in order, in a fresh clone of the repository with a home
# folder of its own, as a new user would. A folder named stands for its
# *.md files in name order, less those named with --except (which another
# test runs). A line `<!-- doc-test: ... -->` right before a block says
# how:
#
#   (none)                      run it; it must succeed
#   terminal; wait TEXT; keys K ...
#                               run it in a tmux terminal; wait until the
#                               screen shows TEXT, press tmux keys K ...;
#                               then it must end with status 0
#   run by scripts/test.sh      not run here: each of its commands must be
#                               one that scripts/test.sh runs
#   needs: PATH ...             run it as above when every PATH (relative
#                               to the clone) exists; else not run, and
#                               the missing path is named
#   skip: REASON                not run, for the reason given (the test
#                               command itself, minutes of fuzzing, a
#                               build or a system the clone cannot have)
#
# The blocks of one document share their exported variables, as one shell
# session would; each document starts a new session. Each block starts at
# the top of the clone.
# Usage: readme-commands.sh SOURCE_DIR [--except FILE.md]... [FILE.md | FOLDER]...
#   (SOURCE_DIR's committed state is cloned; the files and folders, default
#   README.md, are paths in the clone)
set -euo pipefail

usage="usage: readme-commands.sh SOURCE_DIR [--except FILE.md]... [FILE.md | FOLDER]..."
source_dir="$(cd "${1:?$usage}" && pwd)"
shift
excepted=()
named=()
while [ $# -gt 0 ]; do
    case "$1" in
    --except)
        excepted+=("${2:?$usage}")
        shift 2
        ;;
    *)
        named+=("$1")
        shift
        ;;
    esac
done
[ ${#named[@]} -gt 0 ] || named=(README.md)
work="$(mktemp -d /tmp/zev-readme-XXXXXX)"
socket="zev-readme-$$"
unset TMUX
cleanup() {
    tmux -L "$socket" kill-server 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

git clone -q "$source_dir" "$work/clone"
clone="$work/clone"
export HOME="$work/home"
mkdir -p "$HOME"
env_file="$work/env"
: > "$env_file"

fail() {
    echo "readme-commands: $*" >&2
    exit 1
}

is_excepted() {
    local other
    for other in "${excepted[@]}"; do
        [ "$other" = "$1" ] && return 0
    done
    return 1
}

documents=()
for name in "${named[@]}"; do
    name="${name%/}"
    if [ -d "$clone/$name" ]; then
        while IFS= read -r document; do
            is_excepted "$document" || documents+=("$document")
        done < <(cd "$clone" && find "$name" -maxdepth 1 -name '*.md' -type f | LC_ALL=C sort)
    else
        documents+=("$name")
    fi
done

# Splits the documents into blocks: blocks/N.sh, with blocks/N.how its
# marker and blocks/N.from the document it comes from.
mkdir -p "$work/blocks"
paths=()
for document in "${documents[@]}"; do
    [ -f "$clone/$document" ] || fail "no $document in the clone (is it committed?)"
    # A shell block fenced otherwise than ```sh at the start of its line would
    # be passed over without a word: refuse it.
    # shellcheck disable=SC2016 # the backquotes are the fence, not a command
    if grep -nE '^[[:space:]]*```[[:space:]]*(bash|shell|console|zsh)[[:space:]]*$|^[[:space:]]+```sh[[:space:]]*$' \
        "$clone/$document" >&2; then
        fail "$document: fence shell blocks as \`\`\`sh at the start of the line, or they are not run"
    fi
    paths+=("$clone/$document")
done
awk -v dir="$work/blocks" -v top="$clone/" '
  FNR == 1 { how = ""; inblock = 0; from = substr(FILENAME, length(top) + 1) }
  /^<!-- doc-test: .* -->$/ { how = $0; sub(/^<!-- doc-test: /, "", how); sub(/ -->$/, "", how); next }
  /^```sh$/ { n++; file = sprintf("%s/%03d.sh", dir, n); printf "%s", how > sprintf("%s/%03d.how", dir, n); print from > sprintf("%s/%03d.from", dir, n); inblock = 1; how = ""; next }
  /^```/ && inblock { inblock = 0; close(file); next }
  inblock { print > file; next }
  { if ($0 != "") how = "" }
' "${paths[@]}"
[ -n "$(ls "$work/blocks")" ] || fail "no sh blocks in ${documents[*]}"

# A block as a script of its own: the variables of the blocks before it in,
# its own out.
wrap() {
    {
        echo "set -euo pipefail"
        echo "source '$env_file'"
        echo "cd '$clone'"
        cat "$1"
        echo "export -p > '$env_file'"
    } > "$1.run"
}

screen() { tmux -L "$socket" capture-pane -p; }

wait_for_screen() {
    local text="$1"
    for _ in $(seq 1 600); do
        if screen | grep -qF -- "$text"; then return 0; fi
        if [ -s "$work/status" ]; then break; fi
        sleep 0.5
    done
    screen >&2
    fail "the screen never showed '$text'"
}

run_in_terminal() {
    local block="$1" steps="$2"
    rm -f "$work/status"
    tmux -L "$socket" -f /dev/null kill-server 2> /dev/null || true
    tmux -u -L "$socket" -f /dev/null new-session -d -x 120 -y 40 \
        "bash '$block.run' > '$work/terminal.log' 2>&1; echo \$? > '$work/status'; exec cat"
    local step
    IFS=';' read -ra parts <<< "$steps"
    for step in "${parts[@]:1}"; do
        step="${step# }"
        case "$step" in
        wait\ *) wait_for_screen "${step#wait }" ;;
        keys\ *)
            read -ra keys <<< "${step#keys }"
            tmux -L "$socket" send-keys "${keys[@]}"
            ;;
        *) fail "unknown step '$step'" ;;
        esac
    done
    for _ in $(seq 1 600); do
        [ -s "$work/status" ] && break
        sleep 0.5
    done
    local status
    status="$(cat "$work/status" 2> /dev/null || echo none)"
    tmux -L "$socket" kill-server 2> /dev/null || true
    if [ "$status" != 0 ]; then
        cat "$work/terminal.log" >&2
        fail "$(basename "$block") ended with status $status"
    fi
}

check_run_by_test_sh() {
    local block="$1" command
    while IFS= read -r command; do
        command="${command%%#*}"
        command="$(echo "$command" | tr -s ' ' | sed 's/^ //; s/ $//')"
        [ -z "$command" ] && continue
        grep -qxF -- "$command" "$clone/scripts/test.sh" || fail "scripts/test.sh does not run '$command'"
    done < <(sed 's/&&/\n/g' "$block")
}

session=""
for block in "$work"/blocks/*.sh; do
    how="$(cat "${block%.sh}.how")"
    from="$(cat "${block%.sh}.from")"
    if [ "$from" != "$session" ]; then
        # A reader of another document starts in a new shell.
        session="$from"
        : > "$env_file"
    fi
    echo "== $from $(basename "$block") ${how:+($how)}"
    sed 's/^/   /' "$block"
    case "$how" in
    "")
        wrap "$block"
        bash "$block.run" || fail "$(basename "$block") failed"
        ;;
    terminal*)
        wrap "$block"
        run_in_terminal "$block" "$how"
        ;;
    "run by scripts/test.sh") check_run_by_test_sh "$block" ;;
    needs:*)
        missing=""
        read -ra needed <<< "${how#needs:}"
        for path in "${needed[@]}"; do
            [ -e "$clone/$path" ] || {
                missing="$path"
                break
            }
        done
        if [ -n "$missing" ]; then
            echo "   (not run: $missing is missing)"
        else
            wrap "$block"
            bash "$block.run" || fail "$(basename "$block") failed"
        fi
        ;;
    skip:*) ;;
    *) fail "unknown doc-test marker '$how'" ;;
    esac
done
echo "readme-commands: every block of ${documents[*]} ran as written"
