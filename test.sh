#!/usr/bin/env bash
# Builds Lifeline and runs every test: unit tests, scenarios and window tests (installs missing
# Debian packages first). Without a display, the tests run on a virtual one (Xvfb). Extra
# arguments go to ctest, e.g. ./test.sh -R scenario
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
lifeline_install_deps
lifeline_build
run=(ctest --test-dir build --output-on-failure -j"$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
fi
exec "${run[@]}"
