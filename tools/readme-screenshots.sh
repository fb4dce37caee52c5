#!/bin/sh
# Takes the README's screenshots: plays tools/readme-screenshots.scenario in a 1280x720 window on
# a virtual display (Xvfb, Mesa's software rasteriser) and puts the pictures it saves in
# docs/screenshots/ in place of those there, recompressed losslessly with optipng where it is
# installed.
#   tools/readme-screenshots.sh [LIFELINE]     (default: build/lifeline)
# Needs xvfb-run (Debian package xvfb); optipng (package optipng) is optional.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/lifeline}
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac
scenario=$root/tools/readme-screenshots.scenario
out=$root/docs/screenshots
if [ ! -x "$exe" ]; then
    echo "no game binary at $exe (build it first, or name it: $0 PATH)" >&2
    exit 2
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed (Debian package xvfb)" >&2
    exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lifeline-shots-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --script "$scenario" >run.log 2>&1
status=$?
grep -E "^$scenario:|^[0-9]+ passed" run.log
if [ "$status" -ne 0 ]; then
    echo "the scenario failed with status $status; its output:" >&2
    tail -n 40 run.log >&2
    exit 1
fi
# Every screenshot the scenario names must have been saved.
missing=0
for name in $(sed -n 's/^screenshot \([^ ]*\).*/\1/p' "$scenario"); do
    if [ ! -s "$name" ]; then
        echo "the scenario did not save $name" >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ] || exit 1
if command -v optipng >/dev/null 2>&1; then
    optipng -quiet -o2 -strip all ./*.png
fi
# The folder holds this script's pictures only: those the scenario no longer takes go.
mkdir -p "$out"
rm -f "$out"/*.png
for shot in ./*.png; do
    cp "$shot" "$out/"
done
ls -l "$out"
