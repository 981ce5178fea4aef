# Sourced by the desktop tests: a private display (private-display.sh) with the openbox window
# manager running on it, as a person's desktop has one: titles, the taskbar's list
# (_NET_CLIENT_LIST), focus by click, minimise and close through the manager. Returns once the
# manager has taken the screen. QV_XVFB_PID and QV_WM_PID are left for the caller's exit trap.
#   . desktop.sh WORK WIDTHxHEIGHT
qv_desktop() {
  local work=$1 size=$2
  command -v openbox > /dev/null || { echo "desktop: missing openbox (apt-get install openbox)" >&2; return 1; }
  command -v xprop > /dev/null || { echo "desktop: missing xprop (apt-get install x11-utils)" >&2; return 1; }
  . "$(dirname "${BASH_SOURCE[0]}")/private-display.sh" "$work" "$size" || return 1
  # The manager's own settings, not the user's.
  mkdir -p "$work/wm-config"
  XDG_CONFIG_HOME=$work/wm-config openbox --sm-disable > "$work/openbox.log" 2>&1 &
  QV_WM_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  # (the display helpers' line for a display that never came, as private-display.sh has it)
  echo "display did not start: openbox did not take the screen (see $work/openbox.log)" >&2
  return 1
}
# The program PID ends (20 s) with STATUS; otherwise the caller's fail() names WHAT.
ended_with() {  # PID STATUS WHAT
  local status=
  for _ in $(seq 200); do kill -0 "$1" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$1" 2> /dev/null && fail "$3: still running"
  wait "$1" && status=0 || status=$?
  [ "$status" = "$2" ] || fail "$3: ended with $status"
}
# The id of the visible window whose title matches TITLE-REGEX (20 s); otherwise the caller's
# fail() names WHAT.
window_of() {  # TITLE-REGEX WHAT
  local id=
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "$2"
  echo "$id"
}
# X and Y, as shell assignments: where the window's own area starts on the screen, inside the
# manager's frame (xdotool's geometry adds the frame's offset once more for a framed window).
client_origin() {  # ID
  xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)$/X=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)$/Y=\1/p'
}
# Returns once the window manager has been idle for 0.3 s (its processor time stands still;
# 15 s at most). A key xdotool finds on no key of the keyboard is typed by binding it to a
# spare key for the moment and back: openbox grabs all its key bindings again after each
# change, which takes seconds. A click meanwhile waits in openbox's grab of the button, and
# the release comes late, where the pointer went next.
wm_settled() {
  local before= now
  for _ in $(seq 50); do
    now=$(awk '{ print $14 + $15 }' "/proc/$QV_WM_PID/stat" 2> /dev/null) || return 0
    [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.3
  done
}
qv_desktop "$@"
