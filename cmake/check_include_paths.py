#!/usr/bin/env python3
"""Checks that every #include "..." of the kit can mean one folder's file only.

For each compiled file of compile_commands.json, the include folders inside the source
tree are compared: when two of them hold headers under a subfolder of the same name (two
folders' "core/") or a header of the same name, an include such as "core/grid.h" may
resolve in either, depending on which has the file and on the order of the folders, so a
file can silently include another folder's header. Exit 1 with a list of the clashes,
else exit 0.
"""
import json
import os
import re
import sys


def first_parts(folder, build, cache):
    """The names an include resolved in this folder starts with: its headers' subfolders
    ("core/") and the headers at its top ("scratch_folder.h")."""
    if folder not in cache:
        found = set()
        for current, dirs, files in os.walk(folder):
            dirs[:] = [d for d in dirs if not d.startswith('.') and os.path.join(current, d) != build
                       and d not in ('corpus',)]
            for name in files:
                if name.endswith(('.h', '.hpp')):
                    relative = os.path.relpath(os.path.join(current, name), folder)
                    first = relative.split(os.sep)[0]
                    found.add(first + '/' if first != relative else first)
        cache[folder] = found
    return cache[folder]


def main():
    if len(sys.argv) != 3:
        print('usage: check_include_paths.py SOURCE_DIR BUILD_DIR', file=sys.stderr)
        return 2
    source, build = (os.path.realpath(p) for p in sys.argv[1:])
    with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as commands:
        entries = json.load(commands)
    cache = {}
    clashes = {}
    for entry in entries:
        folders = []
        for flag in re.findall(r'(?:^|\s)-I\s*(\S+)', entry['command']):
            folder = os.path.realpath(os.path.join(entry['directory'], flag))
            if folder.startswith(source + os.sep) and not folder.startswith(build + os.sep) and folder not in folders:
                folders.append(folder)
        for i, first in enumerate(folders):
            for second in folders[i + 1:]:
                shared = first_parts(first, build, cache) & first_parts(second, build, cache)
                for header in shared:
                    key = (header, os.path.relpath(first, source), os.path.relpath(second, source))
                    clashes.setdefault(key, os.path.relpath(entry['file'], source))
    for (header, first, second), example in sorted(clashes.items()):
        print(f'"{header}" is in {first}/ and in {second}/, both on the include path of {example}')
    if clashes:
        print('Include another folder\'s internals from the kit\'s root ("fpsynth/core/grid.h") rather than '
              'adding that folder to the include path.')
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())
