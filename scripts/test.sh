#!/usr/bin/env bash
# The test command: installs what is missing (scripts/install-tools.sh), then builds and tests each
# preset of CMakePresets.json in a build folder of its own (build-<preset>; the play command's
# build/ is left alone), then runs the static analysis of scripts/lint.sh. Fails when any test
# fails or the analysis finds something.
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

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

run() {  # run PRESET [CONFIGURE ARGUMENTS...]
  local preset=$1
  shift
  cmake --preset "$preset" "$@"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
}

run test
run sanitize
run tsan
run fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-5}"
run windows

scripts/lint.sh
