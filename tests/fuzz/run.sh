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
#   FUZZ_RSS_MB=2048    memory limit per target, in MB
#   FUZZ_LEAKS=1        stop at a leaked allocation (0: leaks are left to the sanitized tests)
#   FUZZ_FRESH=0        1: forget what earlier runs found and start from fuzz/corpus/TARGET/ alone
#
# Builds the targets with clang in build-fuzz/ (LL_FUZZ=ON: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), installing clang first when it is missing. Each target starts from
# fuzz/corpus/TARGET/ (real files of that kind) and from what earlier runs found, kept in
# build-fuzz/corpus/TARGET/; its dictionary fuzz/dict/TARGET.dict is used when there is one.
# An input that crashes a target is saved as build-fuzz/crashes/TARGET/crash-*: copy it to
# fuzz/regressions/TARGET/ once fixed, and the normal test build replays it from then on.
# Prints each target's wall time, executions, executions per second, coverage (cov: edges, ft:
# features) and corpus size; exits 1 when any target found a crash, a leak or a timeout.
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
rssmb="${FUZZ_RSS_MB:-2048}"
leaks="${FUZZ_LEAKS:-1}"
fresh="${FUZZ_FRESH:-0}"

targets=("$@")
if ((${#targets[@]} == 0)); then
  read -r -a targets <<<"$(sed -n 's/^set(LL_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt)"
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DLL_FUZZ=ON -DLL_BUILD_TESTS=OFF -DLL_BUILD_BENCH=OFF
fi
cmake --build "$build" ${FUZZ_BUILD_JOBS:+-j "$FUZZ_BUILD_JOBS"} --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=$leaks:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

run_target() {
  local t="$1" corpus="$build/corpus/$1" crashes="$build/crashes/$1" log="$build/logs/$1.log"
  if [ "$fresh" = 1 ]; then rm -rf "$corpus"; fi
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  local args=(-max_total_time="$seconds" -max_len="$maxlen" -timeout=20 -rss_limit_mb="$rssmb"
              -print_final_stats=1 -artifact_prefix="$crashes/")
  if [ -f "$root/fuzz/dict/$t.dict" ]; then args+=(-dict="$root/fuzz/dict/$t.dict"); fi
  local status=0 started
  started="$(date +%s)"
  (cd "$build" && "./fuzz/fuzz_$t" "${args[@]}" "$corpus" "$root/fuzz/corpus/$t") >"$log" 2>&1 || status=$?
  local wall=$(($(date +%s) - started)) runs rate last cov ft corp
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)" || true
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)" || true
  last="$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -1)" || true
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corp="$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<<"$last")"
  local figures="${runs:-?} runs in ${wall} s (${rate:-?} exec/s), cov ${cov:-?} ft ${ft:-?}, corpus ${corp:-?}"
  if ((status == 0)); then
    echo "$t: $figures, no crash"
  else
    echo "$t: CRASH (exit $status) after $figures; see $log and $crashes/"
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
