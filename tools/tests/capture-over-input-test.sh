#!/usr/bin/env bash
# A --capture picture never goes over the program's own input: qvplayer's model and script,
# stillplayer's frame ini and script, cntview's content file and skin, named as given, by
# another path or through a link. Each is refused with a message naming both, before
# anything is shown, and the input is left as it was.
# Usage: capture-over-input-test.sh QVPLAYER STILLPLAYER CNTVIEW MODEL SCRIPT FRAME-DIR FRAME-INI SKINS-DIR
set -euo pipefail
. "$(dirname "$0")/../../cmake/tests/exit_checks.sh"
qvplayer=$1 stillplayer=$2 cntview=$3 model=$4 script=$5 frame=$6 frameIni=$7 skins=$8
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-capture-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QV_AUDIO=null QV_PRESENTER=headless
cp "$model" "$work/model.tjm"
cp "$script" "$work/script.tps"
cp "$frame"/f1* "$work/"
cp "$frameIni" "$work/_qvzopk.ini"
cp -r "$skins" "$work/skins"
ln -s model.tjm "$work/model-link.tjm"
failures=0

# case NAME INPUT -- COMMAND...: refused, naming INPUT as the input, INPUT unchanged
case_() {
    local name=$1 input=$2
    shift 3
    local before status=0
    before=$(md5sum < "$input")
    (cd "$work" && timeout 60 "$@") > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF "is the input" "$work/err"; then
        echo "FAIL $name: status $status:"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
    elif [ "$(md5sum < "$input")" != "$before" ]; then
        echo "FAIL $name: the input changed"; failures=$((failures + 1))
    else
        echo "ok   $name: $(tail -1 "$work/err")"
    fi
}

case_ "qvplayer over its model" "$work/model.tjm" -- "$qvplayer" model.tjm script.tps --capture model.tjm --at 100
case_ "qvplayer over its script" "$work/script.tps" -- "$qvplayer" model.tjm script.tps --capture ./script.tps --at 100
case_ "qvplayer over its model through a link" "$work/model.tjm" -- \
    "$qvplayer" model.tjm script.tps --capture model-link.tjm --at 100
case_ "qvplayer over its linked model" "$work/model.tjm" -- \
    "$qvplayer" model-link.tjm --say "Hi" --capture "$work/model.tjm" --at 100
case_ "stillplayer over its script" "$work/script.tps" -- \
    "$stillplayer" _qvzopk.ini model.tjm script.tps --capture script.tps --at 100
case_ "stillplayer over its frame ini" "$work/_qvzopk.ini" -- \
    "$stillplayer" --capture "$work/_qvzopk.ini" --at 100 -- _qvzopk.ini model.tjm script.tps
case_ "cntview over its content file" "$work/skins/demo.cnt" -- \
    "$cntview" skins/demo.cnt --capture skins/../skins/demo.cnt --at 100
case_ "cntview over its skin" "$work/skins/controls.cnt" -- \
    "$cntview" skins/demo.cnt --skin skins/controls.cnt --messagebox "Keep?" --type 3 --answer IDNO \
    --capture "$work/skins/controls.cnt"

[ "$failures" = 0 ] || { echo "$failures case(s) wrong"; exit 1; }
