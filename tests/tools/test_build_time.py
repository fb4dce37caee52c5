"""Checks of the build-time summary (tools/build_time.py): which steps count as compiling, that a
step Ninja ran twice counts once, the share of a baseline, and bad logs named by file and line.

Run: python3 -m unittest -v test_build_time   (from this folder; CTest runs it the same way)
"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import build_time  # noqa: E402

HEADER = "# ninja log v5\n"


def step(start, end, output):
    return f"{start}\t{end}\t0\t{output}\tdeadbeef\n"


class BuildTimeTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def build(self, name, text):
        folder = os.path.join(self.dir.name, name)
        os.makedirs(folder)
        with open(os.path.join(folder, ".ninja_log"), "w", encoding="utf-8") as f:
            f.write(text)
        return folder

    def run_main(self, *args):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = build_time.main(list(args))
        return code, out.getvalue(), err.getvalue()

    def test_compile_steps_apart_from_links_and_a_rebuilt_step_once(self):
        folder = self.build("b", HEADER
                            + step(0, 2500, "CMakeFiles/ll_platform.dir/cmake_pch.hxx.gch")
                            + step(0, 1000, "CMakeFiles/ll_game.dir/game/a.cpp.o")
                            + step(100, 600, "libll_game.a")
                            + step(0, 9000, "tests/ll_unit_tests")
                            # a.cpp built again later: only this step made the file there now
                            + step(5000, 5250, "CMakeFiles/ll_game.dir/game/a.cpp.o")
                            + step(0, 125, "web/x.pch"))
        s = build_time.summary(build_time.read_log(os.path.join(folder, ".ninja_log")))
        self.assertEqual(s["compile_steps"], 3)
        self.assertAlmostEqual(s["compile_seconds"], 2.5 + 0.25 + 0.125)
        self.assertEqual(s["other_steps"], 2)
        self.assertAlmostEqual(s["other_seconds"], 0.5 + 9.0)

    def test_share_of_a_baseline_and_the_slowest_steps(self):
        base = self.build("before", HEADER + step(0, 8000, "a.cpp.o") + step(0, 2000, "b.cpp.o"))
        now = self.build("after", HEADER + step(0, 3000, "a.cpp.o") + step(0, 1000, "b.cpp.o")
                         + step(0, 20000, "lifeline"))
        code, out, err = self.run_main(now, base, "--top", "1")
        self.assertEqual(code, 0, err)
        self.assertIn("compile time: 40 % of the baseline's", out)
        # The link is the slowest step of the new build; only one line of each build is listed.
        self.assertIn("20.00 s  lifeline", out)
        self.assertNotIn("b.cpp.o", out)

    def test_bad_logs_named_by_file_and_line(self):
        cases = [
            ("no header", step(0, 1, "a.o"), ":1: not a Ninja build log"),
            ("short line", HEADER + step(0, 1, "a.o") + "0\t1\ta.o\n", ":3: expected 5 tab-separated fields, found 3"),
            ("not a number", HEADER + "0\tsoon\t0\ta.o\tff\n", ":2: start and end must be whole milliseconds"),
            ("backwards", HEADER + step(900, 100, "a.o"), ":2: the step ends before it starts"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                folder = self.build(name.replace(" ", "_"), text)
                code, out, err = self.run_main(folder)
                self.assertEqual(code, 1)
                self.assertIn(os.path.join(folder, ".ninja_log") + message, err)
                self.assertEqual(out, "")

    def test_missing_log_and_empty_baseline(self):
        code, _, err = self.run_main(os.path.join(self.dir.name, "nowhere"))
        self.assertEqual(code, 1)
        self.assertIn("cannot read the build log", err)
        now = self.build("now", HEADER + step(0, 1000, "a.cpp.o"))
        empty = self.build("empty", HEADER + step(0, 1000, "lifeline"))
        code, _, err = self.run_main(now, empty)
        self.assertEqual(code, 1)
        self.assertIn("no compile steps to compare with", err)


if __name__ == "__main__":
    unittest.main()
