#!/bin/sh
# The Wine server of the tests, in the prefix $WINEPREFIX (made on first use).
#   start: runs a fresh server for good (one left from an earlier run is ended first) and brings up
#          Wine's own processes, all with nothing of the caller's open, so that no test's output
#          pipe is held by them.
#   stop:  ends the server and every Windows process in the prefix.
#   run COMMAND [ARGUMENTS...]: runs the command on a fresh server, ended afterwards, and exits
#          with its status.
# A fresh server for every test: under Wine 8, once programs have been ended in one server, a wait
# on a console's input handle may stop ending when keys are typed (see the README), and a test
# must not depend on what ran before it.
set -eu

fresh_server() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >"$log" 2>&1 && wine wineboot -i </dev/null >>"$log" 2>&1
}

# Now and then, right after a server with programs in it was ended, the new one fails to come up;
# a second try a moment later does. What the last try said is shown when all fail.
start() {
  mkdir -p "$WINEPREFIX"
  log=$(mktemp)
  tries=0
  until fresh_server; do
    tries=$((tries + 1))
    if [ "$tries" -eq 3 ]; then
      echo "wine_server.sh: no fresh Wine server after $tries tries:" >&2
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    sleep 1
  done
  rm -f "$log"
}

stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
}

case "${1:-}" in
start) start ;;
stop) stop ;;
run)
  shift
  start
  status=0
  "$@" || status=$?
  stop
  exit "$status"
  ;;
*)
  echo "usage: $0 start|stop|run COMMAND [ARGUMENTS...]" >&2
  exit 2
  ;;
esac
