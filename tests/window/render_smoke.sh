#!/bin/sh
# Window test: runs the render smoke scenario in a virtual X display with Mesa's software
# rasteriser and checks the screenshots it takes.
#   render_smoke.sh LIFELINE PNG_PROBE SCENARIO TEST_SCENES
# Exit 77 (skipped) when xvfb-run is not installed.
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
exe=$(absolute "$1")
probe=$(absolute "$2")
scenario=$(absolute "$3")
scenes=$(absolute "$4")
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed (Debian package xvfb): window test skipped"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lifeline-window-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --scenes "$scenes" --script "$scenario"
status=$?
if [ "$status" -ne 0 ]; then
    echo "the scenario failed with status $status"
    exit 1
fi
failures=0
check() {
    if ! "$probe" "$@"; then
        echo "FAILED: png_probe $*"
        failures=$((failures + 1))
    fi
}
for shot in render_high.png render_pressed.png render_low.png; do
    check "$shot" size 1280 720
    check "$shot" nonblank
done
# The timer panel's blue at the top centre (a corner of it, clear of its text and icon).
check render_high.png pixel 528 26 31 107 219 12
check render_low.png pixel 528 26 31 107 219 12
# Sky above the street, in the gap between the buildings.
check render_high.png bluer 600 150
# The minimap (top right) shows the ground from above, not the sky.
check render_high.png pixel 1010 160 110 160 76 30
# The green DRIVE button at the bottom right, and darker while it is held.
check render_high.png pixel 1045 675 41 178 82 30
check render_pressed.png pixel 1045 675 32 139 64 30
# Shadows and full resolution make the high picture differ from the low one.
check render_high.png differs render_low.png 0.05
if [ "$failures" -ne 0 ]; then
    echo "$failures screenshot checks failed; the pictures were in $work"
    trap - EXIT
    exit 1
fi
echo "window test passed"
