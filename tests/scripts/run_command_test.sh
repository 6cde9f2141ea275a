#!/usr/bin/env bash
# The run command twice in a row with nobody at the display: each run must show the dialog,
# end once it is closed, and leave no Wine server of its own behind, so that the next run and
# the Windows suite find the prefix as they expect. Every run is bounded in time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source tools/wine-env.sh
trap stop_display EXIT
start_display

limit=${TARNWICK_RUN_TEST_TIMEOUT:-1800}
fail() { echo "run command test: FAILED: $*" >&2; exit 1; }

# True while a server holds the prefix; asks without starting or stopping one.
server_running() {
  local status=0
  timeout 60 wineserver -p </dev/null >/dev/null 2>&1 || status=$?
  case $status in
    0) timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true; return 1 ;;
    2) return 0 ;;
    *) fail "could not ask whether a Wine server is running (status $status)" ;;
  esac
}

for run in 1 2; do
  echo "== run command, start $run =="
  log=$(mktemp)
  status=0
  TARNWICK_RUN_CLOSE_WHEN_SHOWN=1 timeout --kill-after=120 "$limit" bash tools/run.sh 2>&1 | tee "$log" \
    || status=${PIPESTATUS[0]}
  if [[ $status == 124 || $status == 137 ]]; then
    timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true  # what the stopped run left
    fail "start $run did not end within $limit s"
  fi
  [[ $status == 0 ]] || fail "start $run ended with status $status"
  grep -q '^run: the dialog is shown' "$log" || fail "start $run did not report the dialog as shown"
  rm -f "$log"
  # wineserver -k kills synchronously, so nothing should hold the prefix any more.
  if server_running; then fail "start $run left a Wine server running for $WINEPREFIX"; fi
done
echo "run command test: both starts showed the dialog, ended when it closed and stopped their Wine server"
