#!/usr/bin/env bash
# The full soak: 1,000 rounds through the menu, the levels (every twentieth played through by the
# autopilot), the menu scenes and the splash in one headless process. After every round the live
# objects, components, delayed calls, routines and ads on screen must be back where they started
# and the memory may not grow; prints the memory curve (resident set and heap in use at rounds 0,
# 100, 200, ... 1000) and the verdict. The test suite runs a 200-round version.
#
#   bench/soak.sh [--build-dir DIR] [--jobs N] [--no-build] [SOAK OPTIONS]
#
#   --build-dir DIR   where to configure and build (default: build-release/ beside bench/,
#                     configured with CMAKE_BUILD_TYPE=Release when new); only the soak is built
#   --jobs N          parallel build jobs (default: the number of processors)
#   --no-build        run what is built already
#   SOAK OPTIONS      passed on: --cycles N (default 1000), --every K (default 100),
#                     --autopilot-every N, --play SECONDS, --heap-growth-kb KB, --rss-growth-kb KB
#
# Exit status: the soak's own (0 passed, 1 a check failed, 2 the flow broke), 2 on a build failure.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
jobs="$(nproc 2>/dev/null || echo 2)"
do_build=1
pass=()
cycles=1000
every=100

die() { echo "bench/soak.sh: $*" >&2; exit 2; }
while (($#)); do
  case "$1" in
    --build-dir) (($# >= 2)) || die "--build-dir needs a folder"; build="$2"; shift 2 ;;
    --jobs) (($# >= 2)) && [[ "$2" =~ ^[1-9][0-9]*$ ]] || die "--jobs needs a whole number above 0"; jobs="$2"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --cycles) (($# >= 2)) || die "--cycles needs a number"; cycles="$2"; shift 2 ;;
    --every) (($# >= 2)) || die "--every needs a number"; every="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) pass+=("$1"); shift ;;
  esac
done

if ((do_build)); then
  cache="$build/CMakeCache.txt"
  if [ ! -f "$build/build.ninja" ]; then
    echo "bench/soak.sh: configuring $build (Release)" >&2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLL_BUILD_TESTS=ON >/dev/null \
      || die "configuring $build failed"
  elif ! grep -qx 'LL_BUILD_TESTS:BOOL=ON' "$cache"; then
    # The soak is one of the test helpers.
    cmake -S "$root" -B "$build" -DLL_BUILD_TESTS=ON >/dev/null || die "configuring $build failed"
  fi
  echo "bench/soak.sh: building the soak in $build" >&2
  log="$(mktemp "${TMPDIR:-/tmp}/lifeline-soak-build-XXXXXX")"
  if ! cmake --build "$build" -j "$jobs" --target soak > "$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -f "$log"
    die "the soak does not build"
  fi
  rm -f "$log"
fi
exe="$build/tests/soak"
[ -x "$exe" ] || die "no soak program in $build/tests (build it, or leave out --no-build)"

echo "bench/soak.sh: $cycles rounds; this takes a few minutes" >&2
start=$(date +%s)
status=0
"$exe" --cycles "$cycles" --every "$every" "${pass[@]}" || status=$?
echo "($(( $(date +%s) - start )) s)"
exit "$status"
