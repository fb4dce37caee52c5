"""Checks of the include checker (tools/check_layers.py) on tiny trees written for each test.

Run: python3 -m unittest -v test_check_layers   (from this folder; CTest runs it the same way)
"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import check_layers  # noqa: E402

TABLE = """# lowest first
low: platform/low
mid joined: platform/one platform/two platform/mid/api.h platform/mid/word*
peers: platform/left platform/right
top: platform/mid
app: app
"""

# One include the right way, one the wrong way, and wrong-way includes that are only text.
TREE = {
    "docs/layers.txt": TABLE,
    "platform/low/base.h": "#pragma once\n",
    "platform/mid/api.h": '#pragma once\n#include "platform/low/base.h"\n',
    "platform/mid/runner.cpp": '#include "platform/mid/api.h"\n#include "platform/one/a.h"\n',
    "platform/mid/words.h": '#pragma once\n#include "platform/mid/api.h"\n',
    "platform/one/a.h": '#pragma once\n#include "platform/two/b.h"\n',
    "platform/two/b.h": '#pragma once\n#include "platform/one/a.h"\n#include "platform/mid/api.h"\n',
    "platform/left/l.cpp": '#include "platform/one/a.h"\n',
    "platform/right/r.cpp": "",
    "app/main.cpp": '#include "platform/mid/runner.h"\n#include "base.h"\n#include <vector>\n',
    "platform/low/base.cpp": (
        '#include "platform/low/base.h"\n'
        "// #include \"platform/one/a.h\" was here once\n"
        "/* and here:\n#include \"platform/one/a.h\"\n*/\n"
        "const char* text = \"#include \\\"platform/one/a.h\\\"\";\n"
        "const char* raw = R\"x(\n#include \"platform/one/a.h\"\n)x\";\n"
        "const char* wide = u8R\"(\n#include \"platform/one/a.h\"\n)\";\n"
        "char quote = '\"';\n"
        "  #  include \"platform/one/a.h\" // the real one, line 14\n"
    ),
}


def run(tree, *args):
    """(exit status, stdout lines, stderr) of the checker on `tree` written into a new folder."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = check_layers.main(["--root", root, "--quoted-in", "", *args])
        return status, out.getvalue().splitlines(), err.getvalue()


def changed(**files):
    tree = dict(TREE)
    for path, text in files.items():
        if text is None:
            del tree[path]
        else:
            tree[path] = text
    return tree


class IncludeTest(unittest.TestCase):
    def test_only_the_real_wrong_way_include_counts(self):
        status, lines, _ = run(TREE)
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            'platform/low/base.cpp:14: #include "platform/one/a.h": layer low (platform/low) includes '
            "layer mid (platform/one), which is above it",
        ])

    def test_each_wrong_way_names_file_line_include_and_layers(self):
        cases = {
            # a peer of an unjoined layer
            "platform/left/l.cpp": ('#include "platform/right/r.h"\n', 'platform/left/l.cpp:1: #include "platform/right/r.h": '
                                    "platform/left and platform/right are peers in layer peers, which do not include each other"),
            # a file entry inside a folder of a higher layer keeps its own, lower layer
            "platform/mid/api.h": ('#pragma once\n#include "platform/mid/runner.h"\n', 'platform/mid/api.h:2: #include '
                                   '"platform/mid/runner.h": layer mid (platform/mid/api.h) includes layer top (platform/mid), '
                                   "which is above it"),
            # files by a pattern too
            "platform/mid/words.h": ('#include "platform/mid/runner.h"\n', 'platform/mid/words.h:1: #include '
                                     '"platform/mid/runner.h": layer mid (platform/mid/word*) includes layer top '
                                     "(platform/mid), which is above it"),
            # found beside the including file, without the folder in the include
            "platform/low/near.h": ('#include "../left/x.h"\n', 'platform/low/near.h:1: #include "../left/x.h": '
                                    "layer low (platform/low) includes layer peers (platform/left), which is above it"),
        }
        for path, (text, want) in cases.items():
            with self.subTest(path=path):
                extra = {"platform/left/x.h": ""} if "left/x.h" in text else {}
                status, lines, _ = run(changed(**{path: text, "platform/low/base.cpp": ""}, **extra))
                self.assertEqual(status, 1)
                self.assertEqual(lines, [want])

    def test_a_tree_that_keeps_to_the_table_passes(self):
        status, lines, err = run(changed(**{"platform/low/base.cpp": '#include "platform/low/base.h"\n'}))
        self.assertEqual((status, lines, err), (0, [], ""))


class TableTest(unittest.TestCase):
    def test_a_file_in_no_layer_is_named(self):
        status, lines, _ = run(changed(**{"platform/low/base.cpp": "", "platform/stray/x.cpp": "int x;\n",
                                          "platform/stray/notes.txt": "not code"}))
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["platform/stray/x.cpp: in no layer of docs/layers.txt; add it or its folder to a layer"])

    def test_an_entry_that_is_gone_is_named(self):
        status, lines, _ = run(changed(**{"platform/low/base.cpp": "", "platform/right/r.cpp": None,
                                          "platform/mid/words.h": None}))
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["docs/layers.txt: platform/mid/word* (layer mid) is not in the tree",
                                 "docs/layers.txt: platform/right (layer peers) is not in the tree"])

    def test_a_broken_table_stops_the_check_naming_its_line(self):
        cases = [
            ("low platform/low\n", "docs/layers.txt:1: expected 'NAME: ENTRY...' or 'NAME joined: ENTRY...', got 'low platform/low'"),
            ("a: platform/low\nb: platform/low\n", "docs/layers.txt:2: platform/low is already in layer 'a'"),
            ("a: platform/low\na: platform/one\n", "docs/layers.txt:2: layer 'a' is named twice"),
            ("# nothing\n", "docs/layers.txt: the layer table has no layers"),
        ]
        for table, want in cases:
            with self.subTest(table=table):
                status, lines, err = run(changed(**{"docs/layers.txt": table}))
                self.assertEqual((status, lines, err.strip()), (2, [], want))

    def test_the_document_must_quote_the_layer_lines(self):
        # The table's lines without its comments.
        quote = "".join(line + "\n" for line in TABLE.splitlines() if not line.startswith("#"))
        tree = changed(**{"platform/low/base.cpp": ""})
        tree["docs/arch.md"] = "# Layers\n\n```text\n" + quote + "```\n"
        self.assertEqual(run(tree, "--quoted-in", "docs/arch.md")[:2], (0, []))
        tree["docs/arch.md"] = "# Layers\n\n```text\n" + quote.replace("app: app\n", "") + "```\n"
        self.assertEqual(run(tree, "--quoted-in", "docs/arch.md")[:2],
                         (1, ["docs/arch.md: no fenced block quotes the layer lines of docs/layers.txt as they are"]))


if __name__ == "__main__":
    unittest.main()
