#!/usr/bin/env python3
"""Writes a program's manual page (roff, section 1) from its --help text,
so that the page and --help are one text and cannot drift apart.

    manpage.py PROGRAM [--date YYYY-MM-DD] [--source TEXT] > NAME.1

The --help text is read in the shape our programs write it: the usage lines
up to the first blank line, then paragraphs. A paragraph of lines that begin
with two spaces is a list (TAG, two or more spaces, its description, further
lines indented deeper); a paragraph that ends in ':' names the list after it
(Environment:); one that begins with 'Exit status:' is EXIT STATUS; any other
is description. The name line is the first sentence of the description.
"""
import os
import re
import subprocess
import sys

ITEM = re.compile(r"^  (\S.*?)(?: {2,}(\S.*))?$")


def roff(text):
    """Text escaped for roff: backslashes, and a leading dot or quote."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def paragraphs(lines):
    block = []
    for line in lines:
        if line.strip():
            block.append(line.rstrip())
        elif block:
            yield block
            block = []
    if block:
        yield block


def items(block):
    """A list paragraph as (tag, description) pairs."""
    out = []
    for line in block:
        if line.startswith("   ") and out:
            out[-1][1] = (out[-1][1] + " " + line.strip()).strip()
            continue
        m = ITEM.match(line)
        out.append([m.group(1).strip(), (m.group(2) or "").strip()])
    return out


def is_list(block):
    return all(line.startswith("  ") for line in block)


def parse(help_text, program):
    lines = help_text.splitlines()
    usage = []
    while lines and lines[0].strip():
        usage.append(lines.pop(0))
    synopsis = []
    for line in usage:
        line = re.sub(r"^[Uu]sage:\s*", "", line).strip()
        if synopsis and not line.startswith(program):
            synopsis[-1] += " " + line  # a wrapped usage line
        else:
            synopsis.append(line)
    sections = [("DESCRIPTION", [])]
    blocks = list(paragraphs(lines))
    i = 0
    while i < len(blocks):
        block = blocks[i]
        first = block[0]
        if first.startswith("Exit status:"):
            text = " ".join(line.strip() for line in block)[len("Exit status:"):].strip()
            sections.append(("EXIT STATUS", [("text", text)]))
        elif is_list(block):
            sections.append(("OPTIONS", [("list", items(block))]))
        elif len(block) == 1 and first.endswith(":") and i + 1 < len(blocks) and is_list(blocks[i + 1]):
            sections.append((first[:-1].upper(), [("list", items(blocks[i + 1]))]))
            i += 1
        elif first.endswith(":") and is_list(block[1:]):
            sections.append((first[:-1].upper(), [("list", items(block[1:]))]))
        else:
            sections[0][1].append(("text", " ".join(line.strip() for line in block)))
        i += 1
    return synopsis, sections


def summary(sections):
    """The name line: the description's first sentence, or clause."""
    text = next((body for kind, body in sections[0][1] if kind == "text"), "")
    m = re.match(r"(.+?)(?:[.:;](?:\s|$)|$)", text)
    sentence = m.group(1) if m else text
    return sentence[:1].lower() + sentence[1:]


def page(program, help_text, date, source):
    synopsis, sections = parse(help_text, program)
    out = [
        '.\\" Made by tools/manpage.py from %s --help: edit the help text, not this page.' % program,
        '.TH %s 1 "%s" "%s" "User Commands"' % (program.upper(), date, source),
        ".SH NAME",
        "%s \\- %s" % (program, roff(summary(sections))),
        ".SH SYNOPSIS",
    ]
    for i, line in enumerate(synopsis):
        if i > 0:
            out.append(".br")
        words = line.split(" ", 1)
        out.append(".B %s" % roff(words[0]))
        if len(words) > 1:
            out.append(roff(words[1]))
    for name, body in sections:
        if not body:
            continue
        out.append(".SH %s" % name)
        for kind, content in body:
            if kind == "text":
                out.extend([".PP", roff(content)])
                continue
            for tag, description in content:
                out.extend([".TP", ".B %s" % roff(tag)] + ([roff(description)] if description else []))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[1]
    date = ""  # none: a page made twice is the same page
    source = "zevupdate"
    args = argv[2:]
    while args:
        flag, value = args[0], args[1] if len(args) > 1 else ""
        if flag == "--date":
            date = value
        elif flag == "--source":
            source = value
        else:
            print("manpage.py: unknown option %s" % flag, file=sys.stderr)
            return 2
        args = args[2:]
    program = os.path.basename(path)
    help_text = subprocess.run([path, "--help"], check=True, capture_output=True, text=True).stdout
    # A path of this build (where zevupdate looks for UPDATE) is no page's.
    help_text = help_text.replace(os.path.dirname(os.path.abspath(path)) + "/", "<program folder>/")
    sys.stdout.write(page(program, help_text, date, source))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
