# Sourced by the benches that time our program against its peer side by side on one core.
# `core` is the first core this shell may run on (so `taskset -c N bash bench/...` chooses it);
# `seconds COMMAND...` runs the command there with its output dropped and its errors appended
# to $work/log, prints the wall time in seconds, leaves the processor time it took (user +
# system) in $work/cpu for `cpu_seconds` to print, and ends the bench, with the log, when the
# command fails; `median VALUE...` prints the median; `pairs [A B]` sums up the arrays `a`
# (ours) and `b` (the peer's), or the arrays named A and B, timed in alternating pairs: the
# median of each, then the median of the per-pair ratios b/a (above 1: ours is faster) with
# the smallest and largest of them. `spread SMALLEST LARGEST` marks such a figure unreliable
# when its pairs disagree by more than 2x: the load of the machine made it, not the
# programs, and the processor times say more than the wall times.
# `row` below prints one row of a table of ours against a peer.
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
seconds() {
  local s e TIMEFORMAT='%3U %3S'
  s=$(date +%s%N)
  { time taskset -c "$core" "$@" >/dev/null 2>>"$work/log"; } 2>"$work/cpu" ||
    { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  e=$(date +%s%N)
  awk "BEGIN{print ($e - $s) / 1e9}"
}
cpu_seconds() { awk '{print $1 + $2}' "$work/cpu"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
pairs() {  # prints: median(a) median(b) median(b/a) min(b/a) max(b/a)
  local -n pairs_a=${1:-a} pairs_b=${2:-b}
  local i ratios=()
  for i in "${!pairs_a[@]}"; do
    ratios+=("$(awk "BEGIN{print ${pairs_b[$i]} / (${pairs_a[$i]} > 0 ? ${pairs_a[$i]} : 0.000001)}")")
  done
  printf '%s %s %s %s %s\n' "$(median "${pairs_a[@]}")" "$(median "${pairs_b[@]}")" "$(median "${ratios[@]}")" \
    "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"
}
spread() {  # prints nothing, or the mark of an unreliable figure
  awk -v lo="$1" -v hi="$2" 'BEGIN {
    if (!(lo > 0)) printf " UNRELIABLE: a ratio of its pairs is not above 0"
    else if (hi / lo > 2) printf " UNRELIABLE: its pairs disagree %.1fx", hi / lo }'
}
# `time_pairs` fills `a` and `b` with the wall times of the arrays `ours` and `theirs` in
# $runs alternating pairs after one warm-up each, and `ca` and `cb` with their processor times.
time_pairs() {
  seconds "${ours[@]}" >/dev/null && seconds "${theirs[@]}" >/dev/null
  a=() b=() ca=() cb=()
  for _ in $(seq "$runs"); do
    a+=("$(seconds "${ours[@]}")")
    ca+=("$(cpu_seconds)")
    b+=("$(seconds "${theirs[@]}")")
    cb+=("$(cpu_seconds)")
  done
}
# The header and row of a table printed by `row`, and the load average.
row_header() {
  printf '%-30s %9s %9s %8s %s\n' "${1:-row}" ours_s "${2:-peer}_s" speed "(pairs' range)"
}
load_average() { cut -d' ' -f1-3 /proc/loadavg; }
# `row LABEL EXT [fresh]` times the arrays `ours` and `theirs` (each given $work/ours.EXT or
# $work/theirs.EXT as its last argument) in $runs alternating pairs after one warm-up each,
# checks that ffmpeg decodes our movie cleanly and prints LABEL, both medians and the median
# of the per-pair speeds against the peer (above 1: ours is faster) with their range. Both
# sides are treated alike: each run replaces the output of the run before it (ffmpeg
# truncates the old file as it opens it, we rename the finished movie over it; either way
# the file system frees the old file's blocks inside the timed run), or, with `fresh`, both
# outputs are removed before each pair, untimed, so that every run writes a new file.
row() {
  local label=$1 ext=$2 fresh=${3:-} a=() b=() decode ma mb r lo hi
  seconds "${ours[@]}" "$work/ours.$ext" >/dev/null
  seconds "${theirs[@]}" "$work/theirs.$ext" >/dev/null
  for _ in $(seq "$runs"); do
    [ -z "$fresh" ] || rm -f "$work/ours.$ext" "$work/theirs.$ext"
    a+=("$(seconds "${ours[@]}" "$work/ours.$ext")")
    b+=("$(seconds "${theirs[@]}" "$work/theirs.$ext")")
  done
  decode=$(ffmpeg -nostdin -v error -i "$work/ours.$ext" -f null - 2>&1)
  [ -z "$decode" ] || { echo "$label: our movie does not decode cleanly: $decode" >&2; exit 1; }
  read -r ma mb r lo hi <<<"$(pairs)"
  printf '%-30s %9.3f %9.3f %7.2fx (%.2f-%.2f)%s\n' "$label" "$ma" "$mb" "$r" "$lo" "$hi" "$(spread "$lo" "$hi")"
}
