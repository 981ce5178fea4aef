# Sourced by the desktop runs of the main program, after they defined `fail`: starts $main with
# its trace in $work/trace.log, waits for its main page on the x11 presenter and leaves its pid
# in `app`, its window in `window` and the window's place in X and Y; `click DX DY` clicks that
# far into the window with real X input; `close_tips_with_escape` ends the Tip of the day that
# opens at start with Esc and gives the main window the keyboard again. A run may set
# `run_under` (a command the program runs under, such as valgrind) and `start_tenths` (how
# long its main page may take to show, 20 s without).
${run_under:-} "$main" --trace --ready "$work/ready" 2> "$work/trace.log" &
app=$!
for _ in $(seq "${start_tenths:-200}"); do [ -s "$work/ready" ] && break; sleep 0.1; done
grep -q x11 "$work/ready" || fail "the main page never showed on the x11 presenter"
window=$(xdotool search --name "Parlamo v3.0 Zolan Edition" | head -1)
[ -n "$window" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y
click() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.4; xdotool click 1; }
close_tips_with_escape() {
  expect "tips" "the Tip of the day did not open at start"
  local tips=
  for _ in $(seq 100); do tips=$(xdotool search --onlyvisible --name "^Parlamo$" 2> /dev/null | head -1) && [ -n "$tips" ] && break; sleep 0.1; done
  [ -n "$tips" ] || fail "no Tip of the day window"
  sleep 0.5
  xdotool windowactivate --sync "$tips" 2> /dev/null || true
  xdotool key Escape
  expect "tips closed" "Esc did not end the Tip of the day"
  xdotool windowactivate --sync "$window" 2> /dev/null || true
  sleep 0.3
}
