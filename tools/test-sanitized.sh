#!/usr/bin/env bash
# Builds Lifeline with AddressSanitizer and UndefinedBehaviorSanitizer (LL_SANITIZE=ON) in
# build-asan/ next to this folder and runs the whole test suite there: unit tests, scenarios,
# fuzz regression inputs and window tests (on a virtual display when there is no display).
# Benchmarks are not built: they measure speed, which a sanitized build does not have.
#
# The sanitizers stop a test at its first finding (see tools/sanitizer_defaults.cpp for the
# settings built into every executable; ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS override
# them). Extra arguments go to ctest, e.g. tools/test-sanitized.sh -R scenario
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/install-deps.sh
lifeline_install_deps
build="$(pwd)/build-asan"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLL_SANITIZE=ON -DLL_BUILD_BENCH=OFF
fi
cmake --build "$build" ${LL_BUILD_JOBS:+-j "$LL_BUILD_JOBS"}
run=(ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
fi
exec "${run[@]}"
