#!/bin/sh
# The one Wine server of a test run, in the prefix $WINEPREFIX (made on first use).
#   start: runs a fresh server for good (one left from an earlier run is ended first) and brings up
#          Wine's own processes, all with nothing of the caller's open, so that no test's output
#          pipe is held by them.
#   stop:  ends the server and every Windows process in the prefix.
set -eu
case "${1:-}" in
start)
  mkdir -p "$WINEPREFIX"
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1
  ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
