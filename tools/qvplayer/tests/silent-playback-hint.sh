#!/usr/bin/env bash
# Speaking with no sound device to open tells the person once, in a box, that the voice
# plays without sound; a silent output chosen on purpose tells nothing. The machine's own
# sound cards are kept out: ALSA reads an empty configuration, in which no device exists.
#   silent-playback-hint.sh QVPLAYER MODEL
set -euo pipefail
player=$1
model=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hint-XXXXXX")
trap 'rm -rf "$work"' EXIT
: > "$work/alsa.conf"
status=0
# setting of QV_AUDIO ("-" leaves it unset), boxes expected
while read -r setting boxes; do
  if [ "$setting" = - ]; then audio=(-u QV_AUDIO); else audio=("QV_AUDIO=$setting"); fi
  env -u DISPLAY "${audio[@]}" ALSA_CONFIG_PATH="$work/alsa.conf" QV_PRESENTER=headless QV_DIAG=stderr \
    "$player" "$model" --say "Hi there" > "$work/out" 2> "$work/err" || { echo "QV_AUDIO=$setting: qvplayer failed"; cat "$work/err"; exit 1; }
  grep -q "to the end" "$work/out" || { echo "QV_AUDIO=$setting: the text was not spoken to the end"; status=1; }
  seen=$(grep -c "^message box answered .*: qvplayer: No sound device could be opened: the voice plays without sound" "$work/err" || true)
  if [ "$seen" != "$boxes" ]; then
    echo "QV_AUDIO=$setting: $seen boxes about the missing sound device, expected $boxes"
    grep -i "audio\|message box" "$work/err" || true
    status=1
  fi
done <<'CASES'
- 1
auto 1
null 0
CASES
exit $status
