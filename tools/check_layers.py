#!/usr/bin/env python3
"""Keeps the back end in layers: a file under src/ may include its own layer
and the layers below it, never one above. Folders of one layer may include
each other only one way: a cycle among them is a fault too, so within a layer
one folder still sits below the other.

usage: check_layers.py SRC_DIR

Each `#include "folder/file"` is placed by its first folder. An include
without a folder names a header that the build generates (build_settings.hpp)
or keeps in config/: those hold constants only and include nothing of ours
(checked here too), so they sit below every layer and any file may include
them. Only the ones listed here are accepted, so a same-folder include
without its folder fails. Prints one line per fault, "FILE:LINE: ...", and
exits with 1 when there is any; a cycle is reported at one include of each of
its steps.
"""

import collections
import functools
import pathlib
import re
import sys

LAYER_OF_FOLDER = {
    "utils": 1,
    "json": 2,
    "net": 2,
    "platform": 2,
    "runtime": 2,
    "game_files": 3,
    "app_context": 4,
    "webview": 4,
    "file_selector": 4,
    "main": 5,
}

# Included name -> the file it comes from, relative to the folder above src/.
HEADERS_OUTSIDE_SRC = {
    "build_settings.hpp": "cmake/build_settings.hpp.in",
    "application_config.hpp": "config/application_config.hpp",
    "plugin_permissions.hpp": "config/plugin_permissions.hpp",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".cc"}


@functools.cache
def includes_of(path):
    """(line number, included name) of each #include "..." in the file, read
    once for both checks."""
    lines = path.read_text(encoding="utf-8").splitlines()
    return tuple((number, match.group(1)) for number, line in enumerate(lines, start=1)
                 if (match := INCLUDE.match(line)))


def faults_of(path, src_dir):
    relative = path.relative_to(src_dir)
    folder = relative.parts[0]
    if folder not in LAYER_OF_FOLDER:
        yield f"{path}:1: folder {folder}/ has no layer"
        return
    layer = LAYER_OF_FOLDER[folder]
    for number, included in includes_of(path):
        if "/" not in included:
            if included not in HEADERS_OUTSIDE_SRC:
                yield f"{path}:{number}: \"{included}\" names no folder; only the headers listed in check_layers.py may"
            continue
        target = included.split("/", 1)[0]
        target_layer = LAYER_OF_FOLDER.get(target)
        if target_layer is None:
            yield f"{path}:{number}: \"{included}\" is in folder {target}/, which has no layer"
        elif target_layer > layer:
            yield (f"{path}:{number}: {folder}/ (layer {layer}) includes \"{included}\""
                   f" of {target}/ (layer {target_layer})")


def same_layer_includes(files, src_dir):
    """{(folder, target folder): (file, line, included)} for the first include
    of each pair of distinct folders of one layer."""
    first = {}
    for path in files:
        folder = path.relative_to(src_dir).parts[0]
        for number, included in includes_of(path):
            target = included.split("/", 1)[0] if "/" in included else None
            if target == folder or folder not in LAYER_OF_FOLDER or target not in LAYER_OF_FOLDER:
                continue
            if LAYER_OF_FOLDER[target] == LAYER_OF_FOLDER[folder]:
                first.setdefault((folder, target), (path, number, included))
    return first


def way_back(edges, start, goal):
    """The shortest list of folders from start to goal along edges, or None."""
    came_from = {start: None}
    queue = collections.deque([start])
    while queue:
        folder = queue.popleft()
        if folder == goal:
            way = []
            while folder is not None:
                way.append(folder)
                folder = came_from[folder]
            return way[::-1]
        for target in sorted(edges[folder]):
            if target not in came_from:
                came_from[target] = folder
                queue.append(target)
    return None


def cycle_faults(files, src_dir):
    includes = same_layer_includes(files, src_dir)
    edges = collections.defaultdict(set)
    for folder, target in includes:
        edges[folder].add(target)
    for (folder, target), (path, number, included) in sorted(includes.items()):
        back = way_back(edges, target, folder)
        if back is not None:
            cycle = " -> ".join(f"{name}/" for name in [folder] + back)
            yield (f"{path}:{number}: {folder}/ includes \"{included}\" of {target}/,"
                   f" a cycle in layer {LAYER_OF_FOLDER[folder]}: {cycle}")


def faults_outside_src(src_dir):
    for source in HEADERS_OUTSIDE_SRC.values():
        path = src_dir.parent / source
        if not path.is_file():
            yield f"{path}:1: listed in check_layers.py but missing"
            continue
        for number, included in includes_of(path):
            yield f"{path}:{number}: includes \"{included}\", but a header outside src/ includes none of ours"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_layers.py SRC_DIR")
    src_dir = pathlib.Path(sys.argv[1])
    files = sorted(p for p in src_dir.rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES)
    if not files:
        sys.exit(f"check_layers: no sources under {src_dir}")
    faults = [fault for path in files for fault in faults_of(path, src_dir)]
    faults += cycle_faults(files, src_dir)
    faults += faults_outside_src(src_dir)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} fault(s) in the layers")
        sys.exit(1)


if __name__ == "__main__":
    main()
