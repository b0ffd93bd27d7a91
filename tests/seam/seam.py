#!/usr/bin/env python3
"""The seam between the logic and the host, as the build draws it.

The logic (src/text, plan, run, ui, app, check, gen, try) reaches the host
only through host/winapi.h, the toolkit (host/toolkit) and the few headers
beside winapi.h; the toolkit itself is built over those headers alone. It fails
when a source of either
  - includes a header of the host's own folders (host/posix, host/win32 or
    any other folder below src/host but the toolkit), or
  - is compiled with a folder below src/host on its include path, as the
    compilation database (compile_commands.json) of the build records it.

usage: seam.py SOURCE_DIR BINARY_DIR
"""

import json
import os
import re
import shlex
import sys

LOGIC = ["text", "plan", "run", "ui", "app", "check", "gen", "try", "host/toolkit"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PATH_FLAGS = ("-I", "-isystem", "-iquote", "-idirafter")


def logic_files(src):
    for folder in LOGIC:
        for root, _, names in os.walk(os.path.join(src, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(root, name)


def include_problem(src, path, header):
    """Why `header`, included by `path`, crosses the seam, or None."""
    host = os.path.join(src, "host")
    for base in (os.path.dirname(path), src):
        found = os.path.realpath(os.path.join(base, header))
        if os.path.exists(found):
            break
    else:
        return "no such header beside it or below src/"
    folder = os.path.dirname(found)
    if folder == host or folder == os.path.join(host, "toolkit"):
        return None
    if folder.startswith(host + os.sep):
        return "a header of the host's own folder " + os.path.relpath(folder, src)
    return None


def include_dirs(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    directory = entry.get("directory", ".")
    i = 0
    while i < len(args):
        for flag in PATH_FLAGS:
            if args[i] == flag and i + 1 < len(args):
                i += 1
                yield os.path.realpath(os.path.join(directory, args[i]))
                break
            if args[i].startswith(flag):
                yield os.path.realpath(os.path.join(directory, args[i][len(flag):]))
                break
        i += 1


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src = os.path.realpath(os.path.join(sys.argv[1], "src"))
    build = os.path.realpath(sys.argv[2])
    host = os.path.join(src, "host")
    problems = []

    sources = list(logic_files(src))
    for path in sources:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if match:
                    why = include_problem(src, path, match.group(1))
                    if why:
                        problems.append("%s:%d: includes %s: %s" %
                                        (os.path.relpath(path, src), number, match.group(1), why))

    database = os.path.join(build, "compile_commands.json")
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    # A source the clang build rewrites (cmake/Cp932Sources.cmake) is
    # compiled as its copy below <build>/cp932/src.
    copies = os.path.join(build, "cp932", "src") + os.sep
    compiled = set()
    for entry in entries:
        path = os.path.realpath(os.path.join(entry.get("directory", "."), entry["file"]))
        if path.startswith(copies):
            path = os.path.join(src, path[len(copies):])
        if not any(path.startswith(os.path.join(src, folder) + os.sep) for folder in LOGIC):
            continue
        compiled.add(path)
        for folder in include_dirs(entry):
            if folder == host or folder.startswith(host + os.sep):
                problems.append("%s: compiled with the host's folder %s on its include path" %
                                (os.path.relpath(path, src), os.path.relpath(folder, src)))

    # Every logic source is in the database: a check of none would pass.
    for path in sources:
        if path.endswith(".cpp") and path not in compiled:
            problems.append("%s: not in %s" % (os.path.relpath(path, src), database))

    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print("%d logic sources, %d compiled: only the seam" % (len(sources), len(compiled)))


if __name__ == "__main__":
    main()
