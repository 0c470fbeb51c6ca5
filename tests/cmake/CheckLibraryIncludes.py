#!/usr/bin/env python3
"""Fails when a library's code includes a header of a higher library, or of one it does not link.

Usage: CheckLibraryIncludes.py LAYERS_FILE LINKS_FILE SOURCES_FILE ROOT

LAYERS_FILE lists the libraries from the bottom up, one layer per line ("#" starts a comment):
a library links and includes only libraries on lines below its own. LINKS_FILE has "LIBRARY
DEPENDENCY" lines (the link graph), SOURCES_FILE "LIBRARY PATH" lines (each library's source
files, absolute or relative to ROOT). A source file belongs to the library that builds it; a
header to the library that builds the source of the same name beside it, else to the library
that builds most sources of its folder (or of the nearest folder above that has any).

Prints one line per fault and exits 1; prints the counts and exits 0 otherwise. The faults:
  "FILE:LINE includes HEADER: LOW must not include HIGH"  an include into a higher layer
  "FILE:LINE includes HEADER: LIB does not link OTHER"    an include into a library not linked
  "link: LIB -> DEPENDENCY: DEPENDENCY is not below LIB"  a link that does not go down the layers
  "library LIB has no layer"                              a library the layers do not place
Sources under tests/, bench/ and fuzz/ are the programs' own and are not checked.
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
HEADER_SUFFIXES = (".h", ".hpp")
PROGRAM_FOLDERS = ("tests", "bench", "fuzz")


def read_pairs(path):
    with open(path) as lines:
        pairs = [tuple(line.split(None, 1)) for line in lines if line.strip()]
    if any(len(pair) != 2 for pair in pairs):
        raise ValueError("malformed line in %s" % path)
    return [(a, b.strip()) for a, b in pairs]


def read_layers(path):
    layers, height = {}, 0
    with open(path) as lines:
        for line in lines:
            names = line.split("#", 1)[0].split()
            if not names:
                continue
            for name in names:
                if name in layers:
                    raise ValueError("%s: %s is placed twice" % (path, name))
                layers[name] = height
            height += 1
    return layers


def reachable(links):
    graph = collections.defaultdict(set)
    for library, dependency in links:
        graph[library].add(dependency)
    closure = {}

    def visit(library):
        if library not in closure:
            closure[library] = set()
            for dependency in graph[library]:
                closure[library] |= {dependency} | visit(dependency)
        return closure[library]

    for library in list(graph):
        visit(library)
    return closure


class Ownership:
    def __init__(self, sources):
        self.source_owner = {}
        self.folder_counts = collections.defaultdict(collections.Counter)
        for library, path in sources:
            self.source_owner[path] = library
            self.folder_counts[os.path.dirname(path)][library] += 1

    def owner(self, path):
        if path in self.source_owner:
            return self.source_owner[path]
        stem = os.path.splitext(path)[0]
        for suffix in (".cpp", ".cc", ".c", ".mm"):
            if stem + suffix in self.source_owner:
                return self.source_owner[stem + suffix]
        folder = os.path.dirname(path)
        while folder and folder != os.path.dirname(folder):
            counts = self.folder_counts.get(folder)
            if counts:
                # Most sources first; of equal counts the first name, so the answer is stable.
                return sorted(counts.items(), key=lambda item: (-item[1], item[0]))[0][0]
            folder = os.path.dirname(folder)
        return None


def resolve(include, including_file, root):
    for candidate in (os.path.join(os.path.dirname(including_file), include), os.path.join(root, include)):
        if os.path.isfile(candidate):
            return os.path.normpath(candidate)
    return None


def check_layers(layers, links, sources):
    problems = []
    libraries = sorted({library for pair in links for library in pair} | {library for library, _ in sources})
    for library in libraries:
        if library not in layers:
            problems.append("library %s has no layer" % library)
    for library, dependency in links:
        if library in layers and dependency in layers and layers[dependency] >= layers[library]:
            problems.append("link: %s -> %s: %s is not below %s" % (library, dependency, dependency, library))
    return problems


def check(layers, links, sources, root):
    root = os.path.abspath(root)
    sources = [(library, os.path.normpath(os.path.join(root, path))) for library, path in sources]
    problems = check_layers(layers, links, sources)
    sources = [(library, path) for library, path in sources
               if os.path.isfile(path) and os.path.relpath(path, root).split(os.sep)[0] not in PROGRAM_FOLDERS
               and not os.path.relpath(path, root).startswith("..")]
    ownership = Ownership(sources)
    closure = reachable(links)
    files = dict((path, library) for library, path in sources)
    for folder in list(ownership.folder_counts):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if name.endswith(HEADER_SUFFIXES) and path not in files:
                files[path] = ownership.owner(path)
    checked = 0
    for path in sorted(files):
        library = files[path]
        allowed = closure.get(library, set()) | {library}
        with open(path, errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(match.group(1), path, root)
                if not target:
                    continue  # generated, or outside the tree
                checked += 1
                target_library = ownership.owner(target)
                if not target_library or target_library in allowed:
                    continue
                where = "%s:%d includes %s" % (os.path.relpath(path, root), number, match.group(1))
                if layers.get(target_library, -1) > layers.get(library, -1):
                    problems.append("%s: %s must not include %s" % (where, library, target_library))
                else:
                    problems.append("%s: %s does not link %s" % (where, library, target_library))
    return problems, checked, len(files)


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        layers = read_layers(sys.argv[1])
        links = read_pairs(sys.argv[2])
        sources = read_pairs(sys.argv[3])
    except (OSError, ValueError) as error:
        print(error, file=sys.stderr)
        return 2
    problems, checked, files = check(layers, links, sources, sys.argv[4])
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("%d files, %d includes, none into a higher library or one that is not linked" % (files, checked))
    return 0


if __name__ == "__main__":
    sys.exit(main())
