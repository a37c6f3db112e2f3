#!/usr/bin/env python3
"""Prints the include graph between the game's folders space/flow, space/objects and space/ui, and fails when
units of different folders include each other in a cycle. A unit is a header with its source file
(flow/board.h and flow/board.cpp are the unit flow/board): a cycle through units is a loop the linker never
sees but that ties the folders together all the same.
Also fails where the game's objects, dialogs or level script reach the application other than through the game
shell (space/flow/game_shell.h): a use of the application global or an include of the application's header in
space/objects, space/ui or space/flow/level_script*. Usage: include_graph.py [repository root]"""
import collections
import glob
import os
import re
import sys

FOLDERS = ("flow", "objects", "ui")
INCLUDE = re.compile(r'^\s*#\s*include\s+"space/(%s)/([^"]+)\.h"' % "|".join(FOLDERS), re.M)


def read_units(root):
    """Unit name ("flow/board") -> the units it includes, from its header and its source file."""
    units = collections.defaultdict(set)
    for folder in FOLDERS:
        path = os.path.join(root, "space", folder)
        for name in sorted(os.listdir(path)):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            unit = folder + "/" + stem
            units[unit]
            with open(os.path.join(path, name), encoding="utf-8") as source:
                for match in INCLUDE.finditer(source.read()):
                    target = match.group(1) + "/" + match.group(2)
                    if target != unit:
                        units[unit].add(target)
    return units


def cycles(units):
    """The strongly connected components of more than one unit (Tarjan's algorithm, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(units[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in units:
                    continue
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(units[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


# The files that reach the application only through the game shell, as globs under the repository root.
SHELL_ONLY = ("space/objects/*", "space/ui/*", "space/flow/level_script*")
APPLICATION = re.compile(r'\bgKitAppBase\b|^\s*#\s*include\s+"framework/app/kit_app_base\.h"', re.M)
LINE_COMMENT = re.compile(r"//.*$", re.M)


def application_uses(root):
    """(path, line number, line) of each use of the application in the files that must go through the shell."""
    found = []
    for pattern in SHELL_ONLY:
        for path in sorted(glob.glob(os.path.join(root, pattern))):
            if os.path.splitext(path)[1] not in (".h", ".cpp"):
                continue
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    code = line if line.lstrip().startswith("#") else LINE_COMMENT.sub("", line)
                    if APPLICATION.search(code):
                        found.append((os.path.relpath(path, root), number, line.strip()))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    units = read_units(root)
    print("Include graph between space/flow, space/objects and space/ui (units of one folder -> units of another):")
    for unit in sorted(units):
        across = sorted(t for t in units[unit] if t.split("/")[0] != unit.split("/")[0])
        if across:
            print("  %s -> %s" % (unit, " ".join(across)))
    status = 0
    for component in cycles(units):
        if len({member.split("/")[0] for member in component}) > 1:
            print("error: these units include each other in a cycle across folders: %s" % " ".join(component),
                  file=sys.stderr)
            status = 1
    if status == 0:
        print("No cycle across the folders.")
    uses = application_uses(root)
    for path, number, line in uses:
        print("error: %s:%d reaches the application other than through the game shell: %s" % (path, number, line),
              file=sys.stderr)
    if uses:
        status = 1
    else:
        print("Objects, dialogs and the level script reach the application only through the game shell.")
    return status


if __name__ == "__main__":
    sys.exit(main())
