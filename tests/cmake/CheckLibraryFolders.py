#!/usr/bin/env python3
"""Fails when the sources of one folder build into more than one library, and keeps the folder
table of docs/layout.md in step with the build.

Usage: CheckLibraryFolders.py LAYERS_FILE SOURCES_FILE ROOT BINARY_DIR [TABLE_FILE] [--write]

SOURCES_FILE has "LIBRARY PATH" lines (each library's source files, absolute or relative to
ROOT), LAYERS_FILE the libraries from the bottom up, one layer per line. Sources outside ROOT,
generated ones (under BINARY_DIR) and the programs' own (tests/, bench/, fuzz/) are not counted.
With TABLE_FILE the table between the "<!-- folders -->" and "<!-- /folders -->" lines must be
the one the build gives (folder, library, layer); --write puts it there instead.

Prints one line per fault and exits 1; prints the counts and exits 0 otherwise. The faults:
  "FOLDER builds into LIB and OTHER"      a folder whose files two libraries build
  "library LIB has no layer"              a library the layers do not place
  "TABLE_FILE: the folder table is out of date (run with --write)"
"""
import collections
import os
import sys

PROGRAM_FOLDERS = ("tests", "bench", "fuzz")
BEGIN, END = "<!-- folders -->", "<!-- /folders -->"


def read_layers(path):
    layers, height = {}, 0
    with open(path) as lines:
        for line in lines:
            names = line.split("#", 1)[0].split()
            if not names:
                continue
            for name in names:
                layers[name] = height
            height += 1
    return layers


def folder_libraries(sources_path, root, binary_dir):
    folders = collections.defaultdict(set)
    with open(sources_path) as lines:
        for line in lines:
            if not line.strip():
                continue
            library, path = line.split(None, 1)
            path = os.path.normpath(os.path.join(root, path.strip()))
            if os.path.commonpath([path, binary_dir]) == binary_dir:
                continue
            if os.path.commonpath([path, root]) != root:
                continue
            relative = os.path.relpath(path, root)
            if relative.split(os.sep, 1)[0] in PROGRAM_FOLDERS:
                continue
            folders[os.path.dirname(relative) or "."].add(library)
    return folders


def table(folders, layers):
    rows = ["| folder | library | layer |", "|---|---|---|"]
    for folder in sorted(folders):
        for library in sorted(folders[folder]):
            rows.append("| `%s/` | `%s` | %s |" % (folder, library, layers.get(library, "-")))
    return "\n".join(rows) + "\n"


def replace_table(text, rows):
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        return None
    return text[: start + len(BEGIN)] + "\n" + rows + text[end:]


def main(argv):
    write = "--write" in argv
    args = [a for a in argv if a != "--write"]
    if len(args) not in (4, 5):
        print(__doc__.strip().splitlines()[2])
        return 2
    layers_path, sources_path, root, binary_dir = args[:4]
    root, binary_dir = os.path.realpath(root), os.path.realpath(binary_dir)
    layers = read_layers(layers_path)
    folders = folder_libraries(sources_path, root, binary_dir)
    faults = []
    for folder in sorted(folders):
        libraries = sorted(folders[folder])
        if len(libraries) > 1:
            faults.append("%s/ builds into %s" % (folder, " and ".join(libraries)))
    for library in sorted({lib for libs in folders.values() for lib in libs}):
        if library not in layers:
            faults.append("library %s has no layer" % library)
    if len(args) == 5:
        table_path = args[4]
        with open(table_path) as f:
            text = f.read()
        updated = replace_table(text, table(folders, layers))
        if updated is None:
            faults.append("%s: no %s ... %s lines around the folder table" % (table_path, BEGIN, END))
        elif write:
            with open(table_path, "w") as f:
                f.write(updated)
        elif updated != text:
            faults.append("%s: the folder table is out of date (run with --write)" % table_path)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("%d folders, each built into one library" % len(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
