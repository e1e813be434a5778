#!/usr/bin/env bash
# Installs with apt-get what the test command needs and this machine lacks; does nothing when all
# is there. Needs Debian or Ubuntu and root (apt-get). On a bare Debian 12 it fetches roughly 1 GB
# (clang, MinGW-w64 and Wine are the bulk) and takes several minutes.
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

if [ ${#need[@]} -gt 0 ]; then
  echo "install-tools: installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
