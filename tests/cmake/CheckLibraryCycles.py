#!/usr/bin/env python3
"""Fails when the link graph of the engine's libraries has a cycle.

Usage: CheckLibraryCycles.py LINKS_FILE, a file of "LIBRARY DEPENDENCY" lines. Prints every
cycle found as "cycle: A -> B -> A" and exits 1; prints the library count and exits 0 otherwise.
"""
import sys


def find_cycles(edges):
    graph = {}
    for library, dependency in edges:
        graph.setdefault(library, set()).add(dependency)
        graph.setdefault(dependency, set())
    state = dict.fromkeys(graph, 0)  # 0 unseen, 1 on the current path, 2 done
    path, cycles = [], []

    def visit(node):
        state[node] = 1
        path.append(node)
        for next_node in sorted(graph[node]):
            if state[next_node] == 1:
                cycles.append(path[path.index(next_node):] + [next_node])
            elif state[next_node] == 0:
                visit(next_node)
        path.pop()
        state[node] = 2

    for node in sorted(graph):
        if state[node] == 0:
            visit(node)
    return graph, cycles


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1]) as links:
        edges = [tuple(line.split()) for line in links if line.strip()]
    if any(len(edge) != 2 for edge in edges):
        print("malformed line in %s" % sys.argv[1], file=sys.stderr)
        return 2
    graph, cycles = find_cycles(edges)
    for cycle in cycles:
        print("cycle: " + " -> ".join(cycle))
    if cycles:
        return 1
    print("%d libraries, %d links, no cycle" % (len(graph), len(edges)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
