#!/bin/sh
# Takes the README's screenshots: plays tools/readme-screenshots.scenario on a virtual display
# (Xvfb, Mesa's software rasteriser) in a 1280x720 window, then again in a 2340x1080 one as an
# Android phone of that shape (notch and all), and puts the pictures each run saves in
# docs/screenshots/ and docs/screenshots/wide/ in place of those there, recompressed losslessly
# with optipng where it is installed.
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

# shoot SIZE FOLDER [OPTIONS]: one run of the scenario, its pictures into FOLDER.
shoot() {
    size=$1 dest=$2
    shift 2
    dir=$work/$size
    mkdir -p "$dir" && cd "$dir" || exit 1
    LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${size}x24" "$exe" --size "$size" "$@" --script "$scenario" \
        >run.log 2>&1
    status=$?
    grep -E "^$scenario:|^[0-9]+ passed" run.log
    if [ "$status" -ne 0 ]; then
        echo "the scenario failed at $size with status $status; its output:" >&2
        tail -n 40 run.log >&2
        exit 1
    fi
    # Every screenshot the scenario names must have been saved.
    missing=0
    for name in $(sed -n 's/^screenshot \([^ ]*\).*/\1/p' "$scenario"); do
        if [ ! -s "$name" ]; then
            echo "the scenario did not save $name at $size" >&2
            missing=1
        fi
    done
    [ "$missing" -eq 0 ] || exit 1
    if command -v optipng >/dev/null 2>&1; then
        optipng -quiet -o2 -strip all ./*.png
    fi
    # The folder holds this script's pictures only: those the scenario no longer takes go.
    mkdir -p "$dest"
    rm -f "$dest"/*.png
    for shot in ./*.png; do
        cp "$shot" "$dest/"
    done
    ls -l "$dest"
}

shoot 1280x720 "$out"
shoot 2340x1080 "$out/wide" --platform Android
