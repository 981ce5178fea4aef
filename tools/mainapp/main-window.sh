# Sourced by the desktop runs of the main program, after they defined `fail`: starts $main with
# its trace in $work/trace.log, waits for its main page on the x11 presenter and leaves its pid
# in `app`, its window in `window` and the window's place in X and Y; `click DX DY` clicks that
# far into the window with real X input.
"$main" --trace --ready "$work/ready" 2> "$work/trace.log" &
app=$!
for _ in $(seq 200); do [ -s "$work/ready" ] && break; sleep 0.1; done
grep -q x11 "$work/ready" || fail "the main page never showed on the x11 presenter"
window=$(xdotool search --name "Parlamo v3.0 Zolan Edition" | head -1)
[ -n "$window" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y
click() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.4; xdotool click 1; }
