#!/usr/bin/env bash
# Opens the Tarnwick dialog on Linux: installs what is needed, builds the Windows program and
# runs it under Wine from its build folder, with 7z.exe and the default pictures beside it.
# Needs an X display, since the dialog is a window the operator works in.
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
# TARNWICK_BUILD_DIR picks another build folder than the preset's own.
build="${TARNWICK_BUILD_DIR:-$root/build/windows}"
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target Tarnwick

source tools/wine-env.sh
wine_warm_up
cd "$build/bin"
echo "run: starting Tarnwick.exe under Wine in $(pwd)"
exec wine Tarnwick.exe
