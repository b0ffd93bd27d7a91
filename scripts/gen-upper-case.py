#!/usr/bin/env python3
"""Writes src/names/UpperCaseTable.inc: the upper-case form Windows gives
each character that code page 932 holds, as ranges of UTF-16 units.

Windows compares file and registry names by upper-casing each UTF-16 unit
through one table (the one NTFS keeps in $UpCase, and RtlUpcaseUnicodeChar's).
A name the programs handle is code page 932 text, so the table here covers
every character that code page 932 decodes to: each with a simple (one to
one) upper-case mapping in Python's Unicode data gets it. That is ASCII,
full-width Latin, Greek, Cyrillic and the small Roman numerals. The Roman
numerals are where case tables have differed; Windows' table (the default
$UpCase an NTFS volume is formatted with) maps U+2170.. to U+2160.., and so
does this one. A character whose upper-case form is more than one character
(none in code page 932) keeps its own, as Windows keeps it.

Each line is {first, last, delta}: every unit from first to last upper-cases
to itself plus delta. Ranges are sorted and do not overlap.

usage: gen-upper-case.py              print the table
       gen-upper-case.py --check FILE fail when FILE is not what it prints
       gen-upper-case.py --write FILE write it to FILE
"""

import difflib
import sys

HEADER = """\
// The upper-case form Windows gives each character of code page 932 that has
// one, as {first, last, delta} ranges of UTF-16 units, sorted.
// Written by scripts/gen-upper-case.py; run it again instead of editing.
"""


def cp932_characters():
    """Every character that one or two bytes of code page 932 decode to."""
    found = set()
    sequences = [bytes([b]) for b in range(0x100)]
    leads = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
    sequences += [bytes([lead, trail]) for lead in leads for trail in range(0x40, 0xFD)]
    for sequence in sequences:
        try:
            text = sequence.decode("cp932")
        except UnicodeDecodeError:
            continue
        if len(text) == 1:
            found.add(text)
    return found


def upper_case_pairs(characters):
    """(unit, upper unit) for each character with a one-to-one mapping."""
    pairs = []
    for char in sorted(characters):
        upper = char.upper()
        if len(upper) != 1 or upper == char:
            continue
        if ord(char) > 0xFFFF or ord(upper) > 0xFFFF:
            sys.exit(f"gen-upper-case: U+{ord(char):04X} is outside the BMP")
        pairs.append((ord(char), ord(upper)))
    return pairs


def ranges(pairs):
    """Consecutive units with the same delta, as [first, last, delta]."""
    out = []
    for unit, upper in pairs:
        delta = upper - unit
        if out and out[-1][1] == unit - 1 and out[-1][2] == delta:
            out[-1][1] = unit
        else:
            out.append([unit, unit, delta])
    return out


def table_text():
    lines = [HEADER]
    for first, last, delta in ranges(upper_case_pairs(cp932_characters())):
        lines.append(f"{{0x{first:04X}, 0x{last:04X}, {delta}}},\n")
    return "".join(lines)


def main(argv):
    text = table_text()
    if len(argv) == 1:
        sys.stdout.write(text)
        return 0
    if len(argv) == 3 and argv[1] == "--write":
        with open(argv[2], "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        return 0
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8", newline="") as held:
            checked_in = held.read()
        if checked_in == text:
            return 0
        sys.stderr.write(f"gen-upper-case: {argv[2]} is not what the generator writes:\n")
        sys.stderr.writelines(difflib.unified_diff(checked_in.splitlines(True), text.splitlines(True),
                                                   argv[2], "generated"))
        return 1
    sys.stderr.write(__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
