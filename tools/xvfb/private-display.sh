# Sourced by the screenshot and desktop scripts: a private Xvfb display of the given size,
# exported as DISPLAY. Xvfb picks a free display number itself (-displayfd), so that runs
# side by side never share one (QV_XVFB_DISPLAY names a number instead); FIRST is kept for
# older callers and ignored, the options after it go to Xvfb (-br: a black root). Its process
# id is left in QV_XVFB_PID for the caller's exit trap, its log in WORK/xvfb.log.
#   . private-display.sh WORK WIDTHxHEIGHT [FIRST [XVFB-OPTION...]]
qv_private_display() {
  local work=$1 size=$2 n=
  local options=("${@:4}")
  command -v Xvfb > /dev/null || { echo "private-display: missing Xvfb (apt-get install xvfb)" >&2; return 1; }
  rm -f "$work/display"
  if [ -n "${QV_XVFB_DISPLAY:-}" ]; then  # a number the caller was given
    Xvfb ":$QV_XVFB_DISPLAY" -screen 0 "${size}x24" "${options[@]}" -nolisten tcp > "$work/xvfb.log" 2>&1 &
    QV_XVFB_PID=$!
    echo "$QV_XVFB_DISPLAY" > "$work/display"
  else
    Xvfb -displayfd 3 -screen 0 "${size}x24" "${options[@]}" -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
    QV_XVFB_PID=$!
  fi
  for _ in $(seq 100); do
    n=$(cat "$work/display" 2> /dev/null || true)
    [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  # (a line of its own that tells a display that never came from a test that failed:
  # tools/ctest-run.sh tries such a run again)
  [ -n "$n" ] || { echo "display did not start: Xvfb gave no display (see $work/xvfb.log)" >&2; return 1; }
  export DISPLAY=":$n"
}
qv_private_display "$@"
