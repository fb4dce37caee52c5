#!/usr/bin/env python3
"""Checks that every include of the engine, the game and the executable points down the layers of
docs/layers.txt (the table says what a layer is and how entries match files).

Run: tools/check_layers.py [--root DIR] [--table FILE] [--quoted-in FILE]
  --root DIR        the source tree (default: the one this script is in)
  --table FILE      the layer table, relative to the root (default: docs/layers.txt)
  --quoted-in FILE  a document that must quote the table's layer lines word for word, in a fenced
                    block (default: docs/architecture.md; "" checks none)

Prints one line per fault (the file, the line, the include and the two layers) and exits 1 when
there is any, 2 when the table or the command line is broken, 0 when the tree keeps to the table.
Includes inside comments and string literals do not count.
"""
import argparse
import fnmatch
import glob
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
LAYER_LINE = re.compile(r"^([a-z][a-z0-9_-]*)( joined)?:\s+(\S.*)$")
INCLUDE = re.compile(r'#\s*include\s*(?:"([^"\n]+)"|<([^>\n]+)>)')


class TableError(Exception):
    """The layer table cannot be read; the message names the file and line."""


class Layer:
    def __init__(self, name, rank, joined):
        self.name = name
        self.rank = rank
        self.joined = joined


def read_table(path, shown):
    """The table's layers and entries: ([Layer], {entry path: Layer}, [the layer lines as written])."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise TableError(f"{shown}: cannot read the layer table ({e.strerror})")
    layers, entries, lines = [], {}, []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line:
            continue
        m = LAYER_LINE.match(line)
        if not m:
            raise TableError(f"{shown}:{number}: expected 'NAME: ENTRY...' or 'NAME joined: ENTRY...', got '{line}'")
        name, joined, rest = m.group(1), bool(m.group(2)), m.group(3)
        if any(layer.name == name for layer in layers):
            raise TableError(f"{shown}:{number}: layer '{name}' is named twice")
        layer = Layer(name, len(layers), joined)
        layers.append(layer)
        lines.append(line)
        for entry in rest.split():
            entry = entry.strip("/")
            if entry in entries:
                raise TableError(f"{shown}:{number}: {entry} is already in layer '{entries[entry].name}'")
            entries[entry] = layer
    if not layers:
        raise TableError(f"{shown}: the layer table has no layers")
    return layers, entries, lines


def entry_of(path, entries):
    """The most specific table entry that holds `path`, or None: the file itself, else a pattern
    of files that matches it, else the deepest folder above it."""
    best, best_rank = None, None
    for entry in entries:
        if path == entry:
            rank = (2, 0)
        elif "*" in entry and fnmatch.fnmatchcase(path, entry):
            rank = (1, len(entry))
        elif path.startswith(entry + "/"):
            rank = (0, len(entry))
        else:
            continue
        if best is None or rank > best_rank:
            best, best_rank = entry, rank
    return best


def raw_prefix(text, i):
    """Whether the R at `i` starts a raw string: alone, or after an encoding prefix (u8, u, U, L)."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i] in ("", "u8", "u", "U", "L")


def directives(text):
    """(line number, included path) of each include directive, skipping comments and literals."""
    found = []
    i, n, line = 0, len(text), 1
    line_start = True   # only blanks since the start of the line
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            line_start = True
            i += 1
        elif c in " \t\r\f\v":
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "#" and line_start:
            end = text.find("\n", i)
            end = n if end < 0 else end
            m = INCLUDE.match(text, i, end)
            if m:
                found.append((line, m.group(1) or m.group(2)))
                i = m.end()
            else:
                i += 1
            line_start = False
        elif c == "R" and text.startswith('R"', i) and raw_prefix(text, i):
            # A raw string: R"delim( ... )delim"
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren] if open_paren >= 0 else ""
            close = text.find(")" + delim + '"', open_paren + 1) if open_paren >= 0 else -1
            end = n if close < 0 else close + len(delim) + 2
            line += text.count("\n", i, end)
            i = end
            line_start = False
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            line_start = False
        else:
            i += 1
            line_start = False
    return found


def resolve(include, including, root, roots):
    """The include as a path from the root when it names a file of a layered folder, else None."""
    first = include.split("/", 1)[0]
    if first in roots:
        return os.path.normpath(include)
    beside = os.path.normpath(os.path.join(os.path.dirname(including), include))
    if beside.split("/", 1)[0] in roots and os.path.isfile(os.path.join(root, beside)):
        return beside
    return None


def check(root, table, quoted_in):
    """The faults of the tree at `root`, one message each, in file order."""
    layers, entries, lines = read_table(os.path.join(root, table), table)
    faults = []
    for entry in sorted(entries):
        there = glob.glob(os.path.join(glob.escape(root), entry)) if "*" in entry else os.path.exists(os.path.join(root, entry))
        if not there:
            faults.append(f"{table}: {entry} (layer {entries[entry].name}) is not in the tree")
    if quoted_in:
        try:
            with open(os.path.join(root, quoted_in), encoding="utf-8") as f:
                doc = f.read()
        except OSError as e:
            raise TableError(f"{quoted_in}: cannot read it ({e.strerror})")
        blocks = re.findall(r"^```[^\n]*\n(.*?)^```", doc, re.S | re.M)
        if not any([l.rstrip() for l in b.splitlines() if l.strip()] == lines for b in blocks):
            faults.append(f"{quoted_in}: no fenced block quotes the layer lines of {table} as they are")

    roots = sorted({entry.split("/", 1)[0] for entry in entries})
    for top in roots:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                source = entry_of(path, entries)
                if source is None:
                    faults.append(f"{path}: in no layer of {table}; add it or its folder to a layer")
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for number, include in directives(text):
                    target_path = resolve(include, path, root, roots)
                    if target_path is None:
                        continue
                    target = entry_of(target_path, entries)
                    here = f'{path}:{number}: #include "{include}"'
                    if target is None:
                        faults.append(f"{here}: {target_path} is in no layer of {table}")
                        continue
                    a, b = entries[source], entries[target]
                    if source == target or b.rank < a.rank or (a is b and a.joined):
                        continue
                    if a is b:
                        faults.append(f"{here}: {source} and {target} are peers in layer {a.name}, "
                                      f"which do not include each other")
                    else:
                        faults.append(f"{here}: layer {a.name} ({source}) includes layer {b.name} ({target}), "
                                      f"which is above it")
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks the includes against the layer table.")
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", default="docs/layers.txt")
    parser.add_argument("--quoted-in", default="docs/architecture.md")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.root):
        print(f"check_layers: --root {args.root}: no such folder", file=sys.stderr)
        return 2
    try:
        faults = check(args.root, args.table, args.quoted_in)
    except TableError as e:
        print(e, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include fault(s) against {args.table}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
