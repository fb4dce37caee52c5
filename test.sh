#!/usr/bin/env bash
# Builds Lifeline and its web version and runs every test: unit tests, scenarios, window tests and
# the web version's tests in headless Chromium and node (installs missing Debian packages first).
# Without a display, the tests run on a virtual one (Xvfb). Extra arguments go to ctest, e.g.
# ./test.sh -R scenario
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
lifeline_install_deps
lifeline_build
# The web version, which the tests in tests/web play in headless Chromium and under node:
# build-web/ and build-web/node/ (the script installs emscripten and chromium when missing).
tools/web/build.sh --node
run=(ctest --test-dir build --output-on-failure -j"$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
fi
exec "${run[@]}"
