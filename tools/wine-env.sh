# Sourced by the scripts that run Windows programs under Wine: one private prefix for the
# project, quiet, no Mono or Gecko prompts, and a Chinese locale so the system code page is
# GBK (936) as on the operators' machines.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX="${TARNWICK_WINEPREFIX:-$root/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

# Set when wine_warm_up started the prefix's server, so that wine_shut_down stops only that.
wine_started_server=

# Starts a persistent server for the prefix, outside of ctest: started from inside a test,
# Wine's helper processes inherit the test's output pipe and can keep ctest waiting for ever;
# and without one, every test pays for a fresh server and its services.
wine_start_server() {
  local deadline=$((SECONDS + ${TARNWICK_WINE_SERVER_WAIT:-10})) status
  while :; do
    # wineserver -p answers 0 when it started the server, 2 when one already holds the prefix.
    status=0
    timeout 60 wineserver -p </dev/null >/dev/null 2>&1 || status=$?
    case $status in
      0) wine_started_server=1; return 0 ;;
      2) ;;
      124) echo "wine: the Wine server for $WINEPREFIX did not start within 60 s" >&2
         return 1 ;;
      *) echo "wine: could not start the Wine server for $WINEPREFIX (wineserver exit status $status)" >&2
         return 1 ;;
    esac
    # A server that is not persistent (one that a single wine command started) goes a few
    # seconds after its last program; one that stays longer is persistent or still serving a
    # program, and then it serves us as well.
    if ((SECONDS >= deadline)); then
      echo "wine: using the Wine server already running for $WINEPREFIX"
      return 0
    fi
    sleep 0.5
  done
}

wine_warm_up() {
  mkdir -p "$WINEPREFIX"
  wine_start_server || return 1
  local limit=${TARNWICK_WINE_BOOT_TIMEOUT:-300}
  # The first start of a prefix creates it, which takes from seconds to minutes on a busy machine.
  if ! timeout "$limit" wineboot -i </dev/null >/dev/null 2>&1; then
    echo "wine: preparing the Wine prefix $WINEPREFIX did not finish within $limit s" >&2
    return 1
  fi
  # The caption buttons are drawn with Marlett; without it in the prefix they show as letters.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [[ -f /usr/share/wine/fonts/marlett.ttf && ! -f $fonts/marlett.ttf ]]; then
    mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
  # Chinese dialog fonts fall back to WenQuanYi where the Windows fonts are missing.
  if ! timeout "$limit" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "MS Shell Dlg" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f \
      </dev/null >/dev/null 2>&1; then
    echo "wine: setting the dialog font link in $WINEPREFIX failed or took over $limit s" >&2
    return 1
  fi
}

# Stops the server that wine_warm_up started, with every Windows program still running on it;
# a server that was already up belongs to someone else and stays.
wine_shut_down() {
  [[ -n $wine_started_server ]] || return 0
  wine_started_server=
  local status=0
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || status=$?
  # Exit status 1 only says that no server was left to stop.
  case $status in
    0 | 1) ;;
    124) echo "wine: the Wine server for $WINEPREFIX did not stop within 60 s" >&2 ;;
    *) echo "wine: stopping the Wine server for $WINEPREFIX failed (exit status $status)" >&2 ;;
  esac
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
    for _ in $(seq 200); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    if [[ ! -e /tmp/.X11-unix/X$n ]]; then
      echo "display: Xvfb :$n did not start within 20 s" >&2
      stop_display
      return 1
    fi
    export DISPLAY=":$n"
    return 0
  done
  echo "no free X display number" >&2
  return 1
}

stop_display() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; xvfb_pid=; fi
}

# Points the prefix's temporary directory (TMP and TEMP of the user's environment, which Wine
# takes from the registry, not from the Unix environment) at the Unix folder $1, until
# wine_restore_temp puts the values it found back.
wine_saved_temp=()
wine_temp_changed=
wine_use_temp() {
  local windows name value
  windows=$(timeout 60 winepath -w "$1" 2>/dev/null) || { echo "wine: no Windows path for $1" >&2; return 1; }
  wine_saved_temp=()
  for name in TMP TEMP; do
    value=$(timeout 60 wine reg query 'HKCU\Environment' /v "$name" </dev/null 2>/dev/null \
      | tr -d '\r' | sed -n "s/^ *$name *REG_[A-Z_]* *//p")
    wine_saved_temp+=("$name=$value")
  done
  wine_temp_changed=1
  for name in TMP TEMP; do
    timeout 60 wine reg add 'HKCU\Environment' /v "$name" /d "$windows" /f </dev/null >/dev/null 2>&1 \
      || { echo "wine: could not set $name in $WINEPREFIX" >&2; return 1; }
  done
}

wine_restore_temp() {
  [[ -n $wine_temp_changed ]] || return 0
  wine_temp_changed=
  local entry name value
  for entry in "${wine_saved_temp[@]}"; do
    name=${entry%%=*}
    value=${entry#*=}
    if [[ -n $value ]]; then
      timeout 60 wine reg add 'HKCU\Environment' /v "$name" /d "$value" /f </dev/null >/dev/null 2>&1 || true
    else
      timeout 60 wine reg delete 'HKCU\Environment' /v "$name" /f </dev/null >/dev/null 2>&1 || true
    fi
  done
}
