#!/usr/bin/env python3
"""Checks the relative links of README.md and docs/*.md: every file a link
names exists, and every #anchor is a heading of its page, as GitHub makes
anchors from headings. Links to other sites are not followed.

Usage: links.py SOURCE_DIR
"""
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose_lines(path):
    """The lines of a Markdown file outside fenced blocks, numbered from 1."""
    inside = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                inside = not inside
                continue
            if not inside:
                yield number, line.rstrip("\n")


def anchors(path):
    """The anchors GitHub gives the headings of a Markdown file."""
    seen = {}
    result = set()
    for _, line in prose_lines(path):
        m = HEADING.match(line)
        if not m:
            continue
        text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", m.group(2))
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def main():
    top = os.path.abspath(sys.argv[1])
    pages = ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(top, "docs")) if name.endswith(".md"))
    problems = []
    checked = 0
    for page in pages:
        page_path = os.path.join(top, page)
        for number, line in prose_lines(page_path):
            # Inline code is not a link.
            for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue
                checked += 1
                file_part, _, anchor = target.partition("#")
                linked = os.path.normpath(os.path.join(os.path.dirname(page_path), file_part)) if file_part else page_path
                where = f"{page}:{number}: {target}"
                if not os.path.exists(linked):
                    problems.append(f"{where}: no such file")
                elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                    problems.append(f"{where}: no heading with this anchor")
    for problem in problems:
        print(problem, file=sys.stderr)
    if checked == 0:
        print("links: no relative links found", file=sys.stderr)
        return 1
    print(f"links: {checked} relative links in {len(pages)} pages, {len(problems)} broken")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
