# shellcheck shell=bash
# The Wine prefix of a test of its own; sourced, not run.
#
#   wine_prefix WINE WORK   exports WINEPREFIX=WORK/prefix, WINEDEBUG=-all and
#                           WINESERVER (the server beside WINE); waits for a
#                           server an earlier run left on the prefix, which
#                           would keep its old drives; makes the prefix the
#                           first time, kept for the next run
wine_prefix() {
  local wine=$1 work=$2
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all
  WINESERVER=$(dirname "$wine")/wineserver
  [[ -x $WINESERVER ]] || WINESERVER=wineserver
  mkdir -p "$work"
  "$WINESERVER" -w 2>/dev/null || true
  if [[ ! -f $WINEPREFIX/.kp-booted ]]; then
    rm -rf "$WINEPREFIX"
    echo "Making the Wine prefix $WINEPREFIX (once)"
    "$wine" wineboot -i > "$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
    "$WINESERVER" -w
    touch "$WINEPREFIX/.kp-booted"
  fi
}
