#!/usr/bin/env bash
# Makes docs/terminal.png: the Linux program's dialog in a terminal, on the
# bundled sample laid out as run-sample.sh lays it out, showing its overview.
# The program runs in a private tmux server; the screen it draws (text and
# reverse video) is drawn into a PNG with ImageMagick, cell by cell, in
# DejaVu Sans Mono with IPAGothic for the double-width characters.
#
#   scripts/terminal-shot.sh [PROGRAM [OUTPUT]]
#
# PROGRAM defaults to build/program/src/zevupdate (cmake --preset program &&
# cmake --build --preset program --target zevupdate), OUTPUT to
# docs/terminal.png. Needs tmux, ImageMagick, python3, fonts-dejavu-core and
# fonts-ipafont-gothic.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$repo/build/program/src/zevupdate}"
output="${2:-$repo/docs/terminal.png}"
columns=100
rows=30
[ -x "$program" ] || {
    echo "terminal-shot: $program is missing; build it first" >&2
    exit 1
}

tmp="$(mktemp -d /tmp/zev-terminal-shot-XXXXXX)"
socket="zev-terminal-shot-$$"
tmux_() { env -u TMUX LC_ALL=C.UTF-8 tmux -u -f /dev/null -L "$socket" "$@"; }
cleanup() {
    tmux_ kill-server 2> /dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

ZEVUPDATE_PROGRAM="$program" ZEVUPDATE_PREFIX="$tmp/prefix" "$repo/scripts/run-sample.sh" --prepare-only
updater="$tmp/prefix/drive_c/ZevUpdate"
tmux_ new-session -d -x "$columns" -y "$rows" \
    "env -u ZEVUPDATE_FACE TERM=xterm-256color ZEVUPDATE_PREFIX='$tmp/prefix' '$updater/zevupdate'; exec cat"

# The overview is shown once the status line names the installed program.
for _ in $(seq 100); do
    if tmux_ capture-pane -p | grep -q 'インストールされています'; then
        break
    fi
    sleep 0.1
done
tmux_ capture-pane -p -e > "$tmp/screen"
tmux_ capture-pane -p | grep -q 'インストールされています' || {
    echo "terminal-shot: the dialog did not show its overview:" >&2
    cat "$tmp/screen" >&2
    exit 1
}

# One draw command per cell: its background, then its character.
python3 - "$tmp/screen" "$columns" "$rows" > "$tmp/draw.mvg" << 'EOF'
import re, sys, unicodedata

path, columns, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
cell_w, cell_h, size = 10, 19, 16
ink, paper = "#d8d8d8", "#202020"
narrow = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
wide = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
print(f"viewbox 0 0 {columns * cell_w} {rows * cell_h}")
print(f"fill '{paper}' rectangle 0,0 {columns * cell_w - 1},{rows * cell_h - 1}")
print(f"font-size {size}")
lines = open(path, encoding="utf-8").read().split("\n")[:rows]
runs, texts, run = [], [], None
for row, line in enumerate(lines):
    reverse = bold = False
    column = 0
    for part in re.split(r"(\x1b\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in part[2:-1].split(";")]
            for c in codes:
                if c == 0:
                    reverse = bold = False
                elif c == 7:
                    reverse = True
                elif c == 27:
                    reverse = False
                elif c == 1:
                    bold = True
                elif c == 22:
                    bold = False
            continue
        for ch in part:
            width = 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1
            x, y = column * cell_w, row * cell_h
            fg = paper if reverse else ink
            if reverse:
                # Runs of reverse video as one rectangle, without seams.
                if run and run[1] == x and run[2] == y:
                    run[1] = x + width * cell_w
                else:
                    runs.append(run := [x, x + width * cell_w, y])
            if not ch.isspace():
                text = ch.replace("\\", "\\\\").replace('"', '\\"').replace("%", "%%")
                font = wide if width == 2 else narrow
                weight = " stroke-width 0.4 stroke '" + fg + "'" if bold else " stroke none"
                texts.append(f"font '{font}' fill '{fg}'{weight} text {x},{y + size} \"{text}\"")
            column += width
for x0, x1, y in runs:
    print(f"fill '{ink}' stroke none rectangle {x0},{y} {x1 - 1},{y + cell_h - 1}")
print("\n".join(texts))
EOF
convert "mvg:$tmp/draw.mvg" "$output"
echo "terminal-shot: wrote $output"
