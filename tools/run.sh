#!/usr/bin/env bash
# Opens the Tarnwick dialog on Linux: installs what is needed, builds the Windows program and
# runs it under Wine from its build folder, with 7z.exe and the default pictures beside it.
# Needs an X display, since the dialog is a window the operator works in. When the dialog
# closes, the Wine server that this run started stops with it.
#
# TARNWICK_BUILD_DIR picks another build folder than the preset's own.
# TARNWICK_RUN_CLOSE_WHEN_SHOWN=1 closes the dialog as soon as it is on the display, as its
# close button would: for scripts that check the command without a person.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [[ -z ${DISPLAY:-} ]]; then
  cat >&2 <<'MSG'
run: no X display (DISPLAY is not set). Tarnwick is a dialog window and needs one.
  - From a desktop session, run tools/run.sh in a terminal there (DISPLAY is then set).
  - Or name a display that you can see:   DISPLAY=:0 tools/run.sh
  - Or run it on a virtual display (nothing is seen, useful only for scripted use):
      xvfb-run -a -s "-screen 0 1280x800x24" tools/run.sh
MSG
  exit 2
fi

bash tools/setup.sh
build="${TARNWICK_BUILD_DIR:-$root/build/windows}"
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target Tarnwick

source tools/wine-env.sh
trap wine_shut_down EXIT
echo "run: preparing Wine in $WINEPREFIX"
wine_warm_up
cd "$build/bin"
echo "run: starting Tarnwick.exe under Wine in $(pwd)"

# Wine's file dialogs ask every drive for its label; where the disk device cannot be read (a
# container, a user without rights to it) Wine says so on each dialog. The label is not used.
quiet_wine() {
  wine "$@" 2> >(grep --line-buffered -v 'Read access denied for device' >&2)
}

if [[ -z ${TARNWICK_RUN_CLOSE_WHEN_SHOWN:-} ]]; then
  status=0
  quiet_wine Tarnwick.exe || status=$?
  exit "$status"
fi

quiet_wine Tarnwick.exe &
app=$!
limit=${TARNWICK_RUN_SHOW_TIMEOUT:-120}
if ! timeout "$limit" xdotool search --sync --onlyvisible --name '^Tarnwick 1' >/dev/null 2>&1; then
  echo "run: the Tarnwick dialog did not appear on display $DISPLAY within $limit s" >&2
  kill "$app" 2>/dev/null || true
  exit 1
fi
echo "run: the dialog is shown; closing it"
# taskkill without /f posts WM_CLOSE to the program's windows, as the close button does.
timeout 60 wine taskkill /im Tarnwick.exe </dev/null >/dev/null 2>&1 || true
status=0
timeout 60 tail --pid="$app" -f /dev/null || {
  echo "run: Tarnwick.exe did not end within 60 s of being closed" >&2
  exit 1
}
wait "$app" || status=$?
echo "run: Tarnwick.exe ended with exit status $status"
exit "$status"
