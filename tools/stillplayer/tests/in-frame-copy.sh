#!/bin/sh
# in-frame-copy.sh WORK FRAME-DIR INI COMMAND ARGS...: copies the frame's files and INI
# (as _qvzopk.ini) into a fresh WORK folder and runs the command there, as a package does.
set -eu
work=$1 frame=$2 ini=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
cp "$frame"/f1* "$work"/
cp "$ini" "$work/_qvzopk.ini"
cd "$work"
exec "$@"
