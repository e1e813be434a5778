#!/usr/bin/env bash
# The test command: installs what is missing (scripts/install-tools.sh), then builds and tests each
# preset of CMakePresets.json in a build folder of its own (build-<preset>; the play command's
# build/ is left alone), then runs the static analysis of scripts/lint.sh. A preset that fails does
# not stop the others; the command ends with a summary of each step (configured, built, tests
# passed out of all; the analysis) and fails when any test fails, any step fails, or the analysis
# finds something.
#
#   test      the program, unit tests, end-to-end tests (pipes, tmux, valgrind, the play command,
#             the progress file, the packages), fuzz seed replays, benchmarks
#   sanitize  the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan      the unit tests under ThreadSanitizer
#   fuzz      each fuzz target for FUZZ_SECONDS (5) with clang's libFuzzer
#   windows   the MinGW-w64 cross build, its tests under Wine
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-tools.sh
export CAPITAL_QUIZ_TOOLS_CHECKED=1  # so that lint.sh does not check them again

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

summary=()
failures=0

note() {  # note STEP STARTED-AT OUTCOME [FAILED]: a line of the summary
  local seconds=$((SECONDS - $2))
  summary+=("$(printf '%-9s %s (%d min %02d s)%s' "$1" "$3" $((seconds / 60)) $((seconds % 60)) "${4:+: FAILED}")")
  if [ -n "${4:-}" ]; then failures=$((failures + 1)); fi
}

run() {  # run PRESET [CONFIGURE ARGUMENTS...]
  local preset=$1 started=$SECONDS log counts failed total failing
  shift
  if ! cmake --preset "$preset" "$@"; then
    note "$preset" "$started" "configure failed" failed
  elif ! cmake --build --preset "$preset"; then
    note "$preset" "$started" "configured, build failed" failed
  else
    log=$(mktemp)
    # ctest ends with "N% tests passed, F tests failed out of T".
    if ctest --preset "$preset" | tee "$log"; then failed=; else failed=failed; fi
    counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\2 \1/p' "$log")
    rm -f "$log"
    if [ -n "$counts" ]; then
      read -r total failing <<<"$counts"
      note "$preset" "$started" "configured, built, $((total - failing)) of $total tests passed" "$failed"
    else
      note "$preset" "$started" "configured, built, tests did not run" "${failed:-failed}"
    fi
  fi
}

run test
run sanitize
run tsan
run fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-5}"
run windows

started=$SECONDS
if scripts/lint.sh; then
  note lint "$started" "clean"
else
  note lint "$started" "findings (above)" failed
fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ "$failures" -gt 0 ]; then
  echo "test.sh: $failures of ${#summary[@]} steps failed" >&2
  exit 1
fi
echo "test.sh: all ${#summary[@]} steps passed"
