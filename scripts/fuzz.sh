#!/usr/bin/env bash
# A long fuzz run by hand: every fuzz target of the sanitizer build runs SECONDS seconds, from its seeds and the
# corpus its brief ctest runs keep (CI runs each for KIT_FUZZ_SECONDS only), and the inputs per second of each
# are printed. Crashing inputs stay in <build>/tests/fuzz/<name>/.
#   scripts/fuzz.sh SECONDS [name pattern]
# The tree is $KIT_TEST_BUILD_DIR (default build-asan, configured as scripts/test.sh does); the targets are
# built first. $KIT_FUZZ_JOBS targets run at a time (default 1: the machine may be shared).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [name pattern]}
pattern=${2:-}
build="${KIT_TEST_BUILD_DIR:-$here/build-asan}"
jobs=${KIT_FUZZ_JOBS:-1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

sources=()
targets=()
for src in "$here"/tests/*/fuzz_*.cpp; do
  lib=$(basename "$(dirname "$src")")
  # tests/support/fuzz_driver.cpp is the stand-in for libFuzzer's main, not a target.
  [ "$lib" != support ] || continue
  name=$(basename "$src" .cpp)
  name=${name#fuzz_}
  [[ -z "$pattern" || "$lib/$name" == *$pattern* ]] || continue
  sources+=("$lib/$name")
  targets+=("fuzz_${lib}_${name}")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz target matches '$pattern'" >&2; exit 2; }
cmake --build "$build" --target "${targets[@]}"

# Runs one target; prints its inputs and inputs per second, or where its crash is.
run_one() {
  local lib=${1%/*} name=${1#*/}
  local exe="$build/tests/fuzz_${lib}_${name}" work="$build/tests/fuzz/$name"
  local corpus=("$work/corpus")
  [ -d "$here/tests/$lib/fuzz_corpus/$name" ] && corpus+=("$here/tests/$lib/fuzz_corpus/$name")
  mkdir -p "$work/corpus"
  if ! (cd "$work" && "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$work/" \
        -print_final_stats=1 "${corpus[@]}") > "$work/long_run.log" 2>&1; then
    echo "$lib/$name: FAILED, see $work/long_run.log and the crash files beside it"
    return 1
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/long_run.log" | tail -1)
  echo "$lib/$name: ${runs:-?} inputs in ${seconds} s, $(( ${runs:-0} / seconds )) a second"
}

failed=0
running=0
for s in "${sources[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$s" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
