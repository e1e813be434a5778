#!/usr/bin/env bash
# Installs with apt-get what the test command needs and this machine lacks; when all is there it
# does nothing, apt-get included. Installing needs Debian or Ubuntu and root; as another user, or
# with CAPITAL_QUIZ_NO_INSTALL=1, it names the missing packages and the command that installs them,
# and fails. On a bare Debian 12 it fetches roughly 1 GB (clang, MinGW-w64 and Wine are the bulk)
# and takes several minutes.
set -euo pipefail

need=()
want() {  # want PACKAGE CHECK...: the package, unless the check succeeds
    local package=$1
    shift
    "$@" >/dev/null 2>&1 || need+=("$package")
}
has() { command -v "$1"; }

want cmake has cmake
want g++ has g++
want gzip has gzip
want tmux has tmux
want python3 has python3
want time test -x /usr/bin/time
want valgrind has valgrind
want strace has strace
want groff-base has groff
want lintian has lintian
want dpkg-dev has dpkg-shlibdeps
want clang has clang++
want libclang-rt-dev compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
want libgtest-dev test -e /usr/include/gtest/gtest.h
want libbenchmark-dev test -e /usr/include/benchmark/benchmark.h
want g++-mingw-w64-x86-64-posix has x86_64-w64-mingw32-g++-posix
want wine has wine
want wine64 test -x /usr/lib/wine/wine64
want clang-tidy has run-clang-tidy
want cppcheck has cppcheck
want clang-format has clang-format

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
if [ "${CAPITAL_QUIZ_NO_INSTALL:-0}" != 0 ] || [ "$EUID" -ne 0 ]; then
  if [ "$EUID" -ne 0 ]; then why="not root"; else why="CAPITAL_QUIZ_NO_INSTALL is set"; fi
  echo "install-tools: missing, not installed ($why): ${need[*]}" >&2
  echo "install-tools: install them as root with: apt-get install ${need[*]}" >&2
  exit 1
fi
echo "install-tools: installing ${need[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
