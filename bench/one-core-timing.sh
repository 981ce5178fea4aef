# Sourced by the benches that time our program against its peer side by side on one core:
# `core` is the first core this shell may run on; `seconds COMMAND...` runs the command there
# with its output dropped and its errors appended to $work/log, prints the wall time in
# seconds and ends the bench, with the log, when the command fails; `min VALUE...` prints the
# smallest value.
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
seconds() {
  local s e
  s=$(date +%s%N)
  taskset -c "$core" "$@" >/dev/null 2>>"$work/log" || { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  e=$(date +%s%N)
  awk "BEGIN{print ($e - $s) / 1e9}"
}
min() { printf '%s\n' "$@" | sort -g | head -1; }
