# Sourced by the screenshot scripts: a private Xvfb display of the given size on the first
# free display number from FIRST, exported as DISPLAY; its process id is left in QV_XVFB_PID
# for the caller's exit trap, its log in WORK/xvfb.log.
#   . private-display.sh WORK WIDTHxHEIGHT [FIRST]
qv_private_display() {
  local work=$1 size=$2 n=${3:-90}
  command -v Xvfb > /dev/null || { echo "private-display: missing Xvfb (apt-get install xvfb)" >&2; return 1; }
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  QV_XVFB_PID=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
}
qv_private_display "$@"
