# Sourced by the scripts that run Windows programs under Wine: one private prefix for the
# project, quiet, no Mono or Gecko prompts, and a Chinese locale so the system code page is
# GBK (936) as on the operators' machines.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX="${TARNWICK_WINEPREFIX:-$root/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

# Starts the prefix's wineserver outside of ctest: started from inside a test, Wine's helper
# processes inherit the test's output pipe and can keep ctest waiting for ever.
wine_warm_up() {
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1 || true
  # The server that wineboot started lingers a few seconds; a persistent one can only take
  # its place once it has gone, or every test pays for a fresh server and its services.
  wineserver -w </dev/null >/dev/null 2>&1 || true
  (wineserver -p; wine wineboot) </dev/null >/dev/null 2>&1 || true
  # The caption buttons are drawn with Marlett; without it in the prefix they show as letters.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [[ -f /usr/share/wine/fonts/marlett.ttf && ! -f $fonts/marlett.ttf ]]; then
    mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
  # Chinese dialog fonts fall back to WenQuanYi where the Windows fonts are missing.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "MS Shell Dlg" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f \
    </dev/null >/dev/null 2>&1 || true
}

wine_shut_down() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
}

# Starts a private X display for windows when none is given; sets DISPLAY and xvfb_pid.
xvfb_pid=
start_display() {
  if [[ -n ${DISPLAY:-} ]]; then return 0; fi
  local n
  for n in $(seq 91 120); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    export DISPLAY=":$n"
    return 0
  done
  echo "no free X display number" >&2
  return 1
}

stop_display() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; xvfb_pid=; fi
}
