# Sourced by the benches that time our program against its peer side by side on one core:
# `core` is the first core this shell may run on; `seconds COMMAND...` runs the command there
# with its output dropped and its errors appended to $work/log, prints the wall time in
# seconds and ends the bench, with the log, when the command fails; `min VALUE...` prints the
# smallest value; `row` below prints one row of a table of ours against a peer.
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
seconds() {
  local s e
  s=$(date +%s%N)
  taskset -c "$core" "$@" >/dev/null 2>>"$work/log" || { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  e=$(date +%s%N)
  awk "BEGIN{print ($e - $s) / 1e9}"
}
min() { printf '%s\n' "$@" | sort -g | head -1; }
# `row LABEL EXT [fresh]` times the arrays `ours` and `theirs` (each given $work/ours.EXT or
# $work/theirs.EXT as its last argument) in turn, $runs times each, checks that ffmpeg
# decodes our movie cleanly and prints LABEL, both best times and our speed against the
# peer (above 1: ours is faster). Both sides are treated alike: each run replaces the
# output of the run before it (ffmpeg truncates the old file as it opens it, we rename the
# finished movie over it; either way the file system frees the old file's blocks inside the
# timed run), or, with `fresh`, both outputs are removed before each pair, untimed, so
# that every run writes a new file.
row() {
  local label=$1 ext=$2 fresh=${3:-} a=() b=() decode ma mb
  for _ in $(seq "$runs"); do
    [ -z "$fresh" ] || rm -f "$work/ours.$ext" "$work/theirs.$ext"
    a+=("$(seconds "${ours[@]}" "$work/ours.$ext")")
    b+=("$(seconds "${theirs[@]}" "$work/theirs.$ext")")
  done
  decode=$(ffmpeg -nostdin -v error -i "$work/ours.$ext" -f null - 2>&1)
  [ -z "$decode" ] || { echo "$label: our movie does not decode cleanly: $decode" >&2; exit 1; }
  ma=$(min "${a[@]}") mb=$(min "${b[@]}")
  printf '%-30s %9.3f %9.3f %9.2fx\n' "$label" "$ma" "$mb" "$(awk "BEGIN{print $mb / ($ma > 0 ? $ma : 0.001)}")"
}
