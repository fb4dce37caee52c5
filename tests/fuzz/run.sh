#!/usr/bin/env bash
# Fuzzes the game's input readers with libFuzzer for a bounded time each.
#
#   tests/fuzz/run.sh [TARGET...]        default: every target in fuzz/CMakeLists.txt
#
#   FUZZ_SECONDS=60     seconds per target
#   FUZZ_PARALLEL=1     how many targets run at once
#   FUZZ_MAX_LEN=8192   longest input tried, in bytes
#   FUZZ_BUILD_JOBS     build jobs (default: ninja's choice)
#   FUZZ_BUILD_DIR      where to build (default: build-fuzz/ in this folder)
#
# Builds the targets with clang in build-fuzz/ (LL_FUZZ=ON: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), installing clang first when it is missing. Each target starts from
# fuzz/corpus/TARGET/ (real files of that kind) and from what earlier runs found, kept in
# build-fuzz/corpus/TARGET/; its dictionary fuzz/dict/TARGET.dict is used when there is one.
# An input that crashes a target is saved as build-fuzz/crashes/TARGET/crash-*: copy it to
# fuzz/regressions/TARGET/ once fixed, and the normal test build replays it from then on.
# Prints each target's executions and coverage; exits 1 when any target found a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"
source tools/install-deps.sh
LIFELINE_PACKAGES+=(clang libclang-rt-14-dev)
lifeline_install_deps

seconds="${FUZZ_SECONDS:-60}"
parallel="${FUZZ_PARALLEL:-1}"
maxlen="${FUZZ_MAX_LEN:-8192}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

targets=("$@")
if ((${#targets[@]} == 0)); then
  read -r -a targets <<<"$(sed -n 's/^set(LL_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt)"
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DLL_FUZZ=ON -DLL_BUILD_TESTS=OFF -DLL_BUILD_BENCH=OFF
fi
cmake --build "$build" ${FUZZ_BUILD_JOBS:+-j "$FUZZ_BUILD_JOBS"} --target "${targets[@]/#/fuzz_}"

# Leaks are checked by the sanitized test build; here they would stop a long run for a cache.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

run_target() {
  local t="$1" corpus="$build/corpus/$1" crashes="$build/crashes/$1" log="$build/logs/$1.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  local args=(-max_total_time="$seconds" -max_len="$maxlen" -timeout=20 -rss_limit_mb=4096
              -print_final_stats=1 -artifact_prefix="$crashes/")
  if [ -f "$root/fuzz/dict/$t.dict" ]; then args+=(-dict="$root/fuzz/dict/$t.dict"); fi
  local status=0
  (cd "$build" && "./fuzz/fuzz_$t" "${args[@]}" "$corpus" "$root/fuzz/corpus/$t") >"$log" 2>&1 || status=$?
  local runs cov
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)" || true
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1)" || true
  if ((status == 0)); then
    echo "$t: ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}, no crash"
  else
    echo "$t: CRASH after ${runs:-?} runs (exit $status); see $log and $crashes/"
    grep -m3 -E "ERROR: |runtime error|invariant broken" "$log" | sed 's/^/  /' || true
  fi
  echo "$status" >"$build/logs/$t.status"
}

for t in "${targets[@]}"; do
  rm -f "$build/logs/$t.status"
  run_target "$t" &
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
done
wait
failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "$build/logs/$t.status" 2>/dev/null || echo 1)" != 0 ]; then failed=1; fi
done
exit "$failed"
