#!/usr/bin/env python3
"""Each program's manual page says what its --help says: the page made by
man/manpage.py from the program lists the same options, in its synopsis and
its lists, as the --help text does in its usage and its lists (read here by
rules of its own, not the generator's), and groff reads it without a warning.
A page already built (BUILD/man/NAME.1) is the one made now from the program.

    manpages.py SOURCE_DIR BUILD_DIR PROGRAM...
"""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][-A-Za-z0-9]*)")


def help_options(text):
    """Options in the usage lines (up to the first blank line) and in the
    tags of list lines (two spaces, a tag, two or more spaces)."""
    lines = text.splitlines()
    blank = lines.index("") if "" in lines else len(lines)
    found = set()
    for line in lines[:blank]:
        found.update(OPTION.findall(line))
    for line in lines[blank:]:
        if re.match(r"^  \S", line):
            found.update(OPTION.findall(re.split(r" {2,}", line.strip())[0]))
    return found


def page_options(page):
    """Options in the SYNOPSIS section and in the tags of .TP items."""
    lines = [line.replace("\\-", "-") for line in page.splitlines()]
    found = set()
    section = ""
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            section = line[4:]
        elif section == "SYNOPSIS":
            found.update(OPTION.findall(line))
        if line == ".TP" and i + 1 < len(lines):
            found.update(OPTION.findall(lines[i + 1]))
    return found


def main(source, build, programs):
    failures = []
    for program in programs:
        name = os.path.basename(program)
        help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
        page = subprocess.run([sys.executable, os.path.join(source, "man", "manpage.py"), program, "--source", "x"],
                              check=True, capture_output=True, text=True).stdout
        want, got = help_options(help_text), page_options(page)
        if not want:
            failures.append("%s --help lists no option: is it still in the usual shape?" % name)
        if want != got:
            failures.append("%s.1 and %s --help disagree: only in --help %s, only in the page %s"
                            % (name, name, sorted(want - got), sorted(got - want)))
        if not re.search(r"^\.SH NAME\n%s \\- \S" % name, page, re.M):
            failures.append("%s.1 has no NAME line" % name)
        if "Exit status:" in help_text and ".SH EXIT STATUS" not in page:
            failures.append("%s.1 lacks the exit status --help gives" % name)
        groff = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=page, capture_output=True, text=True)
        if groff.returncode != 0 or groff.stderr:
            failures.append("groff on %s.1: %s" % (name, groff.stderr.strip()))
        built = os.path.join(build, "man", name + ".1")
        if os.path.exists(built):
            with open(built, encoding="utf-8") as f:
                lines = f.read().splitlines()
            # Equal but for the .TH line's source (the version), which the build sets.
            strip = [line for line in page.splitlines() if not line.startswith(".TH ")]
            if [line for line in lines if not line.startswith(".TH ")] != strip:
                failures.append("%s is not what %s --help makes now: rebuild the target manpages" % (built, name))
        print("%s: %d options agree" % (name, len(want & got)))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
