#!/usr/bin/env sh
# Writes data/samples/greeting.tps: the bundled text script, its defaults from the astronaut
# model. Usage: sh tools/make-sample-text.sh [path/to/tpstool]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tpstool=${1:-$root/build/release/tools/tpstool/tpstool}
"$tpstool" text --model "$root/data/models/astronaut.tjm" \
  "<P50S30>Hello, I am a talking head. <:)L80>It is nice to meet you!<:|> Watch my mouth move with the words." \
  "$root/data/samples/greeting.tps"
