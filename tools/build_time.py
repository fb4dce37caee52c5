#!/usr/bin/env python3
"""The compile time of a build, summed over its jobs, from the .ninja_log Ninja keeps in it.

    tools/build_time.py BUILD [BASELINE] [--top N]

Prints the compile steps (object files and precompiled headers) with the sum of their times, the
other steps (links, archives, generated files) apart, and the N slowest steps. With a BASELINE
build it prints both and BUILD's compile sum as a share of the baseline's.

The figure means something after a clean build only: Ninja logs the steps it ran, so an
incremental build logs few. Two builds compared this way should run at the same time with the
same jobs each, so that both see the same load.
"""
import argparse
import os
import sys

COMPILE_SUFFIXES = (".o", ".obj", ".gch", ".pch")


class LogError(Exception):
    pass


def read_log(path):
    """Each output's last logged step, in seconds: {output: seconds}.

    Ninja appends a line per step it runs, so an output built twice appears twice; the later line
    is the step that made the file there now.
    """
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise LogError(f"{path}: cannot read the build log ({e.strerror})")
    if not lines or not lines[0].startswith("# ninja log v"):
        raise LogError(f"{path}:1: not a Ninja build log (no '# ninja log v' header)")
    steps = {}
    for number, line in enumerate(lines[1:], start=2):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 5:
            raise LogError(f"{path}:{number}: expected 5 tab-separated fields, found {len(fields)}")
        start, end, _mtime, output, _hash = fields
        try:
            seconds = (int(end) - int(start)) / 1000.0
        except ValueError:
            raise LogError(f"{path}:{number}: start and end must be whole milliseconds")
        if seconds < 0:
            raise LogError(f"{path}:{number}: the step ends before it starts")
        steps[output] = seconds
    return steps


def is_compile(output):
    return output.endswith(COMPILE_SUFFIXES)


def summary(steps):
    compile_times = [s for o, s in steps.items() if is_compile(o)]
    other_times = [s for o, s in steps.items() if not is_compile(o)]
    return {
        "compile_steps": len(compile_times),
        "compile_seconds": sum(compile_times),
        "other_steps": len(other_times),
        "other_seconds": sum(other_times),
    }


def log_path(build):
    return os.path.join(build, ".ninja_log") if os.path.isdir(build) else build


def describe(name, steps, top):
    s = summary(steps)
    lines = [
        f"{name}: compile {s['compile_seconds']:.1f} s over {s['compile_steps']} steps; "
        f"other steps {s['other_seconds']:.1f} s over {s['other_steps']}"
    ]
    for output, seconds in sorted(steps.items(), key=lambda kv: (-kv[1], kv[0]))[:top]:
        lines.append(f"  {seconds:7.2f} s  {output}")
    return lines, s


def main(argv):
    parser = argparse.ArgumentParser(description="Compile time of a build from its .ninja_log")
    parser.add_argument("build", help="a build folder, or a .ninja_log file")
    parser.add_argument("baseline", nargs="?", help="a build to compare with")
    parser.add_argument("--top", type=int, default=10, help="how many of the slowest steps to list")
    args = parser.parse_args(argv)
    if args.top < 0:
        parser.error("--top must be 0 or more")
    try:
        lines, current = describe(args.build, read_log(log_path(args.build)), args.top)
        print("\n".join(lines))
        if args.baseline:
            lines, base = describe(args.baseline, read_log(log_path(args.baseline)), args.top)
            print("\n".join(lines))
            if base["compile_seconds"] <= 0:
                raise LogError(f"{log_path(args.baseline)}: no compile steps to compare with")
            share = 100.0 * current["compile_seconds"] / base["compile_seconds"]
            print(f"compile time: {share:.0f} % of the baseline's")
    except LogError as e:
        print(f"build_time: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
