#!/bin/sh
# A program loads at start only the libraries of what it always does: the large ones behind
# a few of its commands (FFmpeg, ImageMagick, the speech engine, X) come in on first use.
# usage: loaded_libraries_test.sh PROGRAM PATTERN   (an extended regular expression of
# library names the program must not load at start)
program="$1" pattern="$2"
list=$(ldd "$program") || { echo "loaded-libraries: ldd $program failed" >&2; exit 1; }
[ -n "$list" ] || { echo "loaded-libraries: ldd $program listed nothing" >&2; exit 1; }
found=$(printf '%s\n' "$list" | awk '{print $1}' | grep -E "$pattern")
if [ -n "$found" ]; then
    echo "loaded-libraries: $(basename "$program") loads at start:" $found >&2
    exit 1
fi
echo "$(basename "$program"): $(printf '%s\n' "$list" | wc -l) libraries at start"
