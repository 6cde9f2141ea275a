#!/usr/bin/env bash
# start|stop PREFIX: the Wine prefix in which the window tests run a second time, under the
# locale the test gives (one prefix per locale: a running server keeps the locale it started
# with). Started here rather than by the first test, with every output to /dev/null, since
# Wine's helper processes would otherwise hold the test's output pipe open. Every wait is
# bounded, also when a server of an earlier run is still up.
set -u
action=${1:?start or stop} prefix=${2:?prefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

case $action in
  start)
    mkdir -p "$prefix"
    timeout 180 wineboot -i </dev/null >/dev/null 2>&1 || true
    # The boot's server lingers a few seconds; the persistent one can take over once it went.
    timeout 30 wineserver -w </dev/null >/dev/null 2>&1 || true
    (wineserver -p; timeout 120 wine wineboot) </dev/null >/dev/null 2>&1 || true
    ;;
  stop)
    timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
