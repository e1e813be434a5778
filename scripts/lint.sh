#!/usr/bin/env bash
# Static analysis of every C++ source: clang-tidy (.clang-tidy), cppcheck (scripts/cppcheck/) and
# clang-format's layout check (.clang-format). Runs all three and fails when any finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-lint

[ -n "${CAPITAL_QUIZ_TOOLS_CHECKED:-}" ] || scripts/install-tools.sh  # test.sh has run it already

# The compilation database covers the program, the tests, the fuzz targets (with their replay main)
# and the benchmarks.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCAPITAL_QUIZ_TESTS=ON \
  -DCAPITAL_QUIZ_BENCHMARKS=ON >/dev/null

failed=()
echo "== clang-tidy"
# Only the findings: no colour codes, command lines or warning counts.
if ! run-clang-tidy -p "$build" -j"$(nproc)" -quiet "^$root/(app|bench|console|fuzz|platform|quiz|random|tests)/" 2>&1 |
    sed -E 's/\x1b\[[0-9;]*m//g' |
    { grep -Ev '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? (generated\.|treated as errors?)$)' || true; }; then
  failed+=(clang-tidy)
fi

# The Windows sources build only for Windows: they are checked in the MinGW-w64 cross build, with
# clang told the target and where MinGW's C++ headers are.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "== clang-tidy, Windows sources"
  cmake -S . -B "$build-windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  cxx=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | sort -V | tail -1)
  if ! run-clang-tidy -p "$build-windows" -j"$(nproc)" -quiet -extra-arg=--target=x86_64-w64-mingw32 \
      -extra-arg=-isystem"$cxx" -extra-arg=-isystem"$cxx/x86_64-w64-mingw32" -extra-arg=-isystem"$cxx/backward" \
      "^$root/(platform|tests|tests/platform)/windows/" 2>&1 |
      sed -E 's/\x1b\[[0-9;]*m//g' |
      { grep -Ev '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? (generated\.|treated as errors?)$)' || true; }; then
    failed+=(clang-tidy-windows)
  fi
fi

echo "== cppcheck"
mkdir -p "$build/cppcheck"
if ! cppcheck --project="$build/compile_commands.json" --cppcheck-build-dir="$build/cppcheck" -j"$(nproc)" --quiet \
    --enable=warning,style,performance,portability --error-exitcode=1 --inline-suppr \
    --suppress=missingIncludeSystem --suppressions-list=scripts/cppcheck/suppressions.txt \
    --library=posix --library=googletest --library=scripts/cppcheck/signals.cfg \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]'; then
  failed+=(cppcheck)
fi

echo "== clang-format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  sources=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  sources=$(find app bench console fuzz platform quiz random tests -name '*.cpp' -o -name '*.h')
fi
existing=()
for f in $sources; do [ -f "$f" ] && existing+=("$f"); done
if ! clang-format --dry-run --Werror "${existing[@]}"; then
  failed+=(clang-format)
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "lint: findings from ${failed[*]}" >&2
  exit 1
fi
echo "lint: clean"
