#!/usr/bin/env bash
# The help and Getting Started pages as installed: every file they refer to exists, and
# each loads in headless Chromium without a console message or a file it cannot find.
# Usage: help_pages_browser_test.sh INSTALL-FOLDER CHROMIUM   (exit 77: no Chromium)
set -euo pipefail
install=$1
chromium=${2:-}
[ -n "$chromium" ] && [ -x "$chromium" ] || { echo "no chromium"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-helppages-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "help pages: $*" >&2; exit 1; }

for page in help/parlamo.htm started/getting_started.htm; do
  file=$install/$page
  [ -f "$file" ] || fail "$file is missing"
  folder=$(dirname "$file")
  # Every local reference (href or src, fragment dropped) names a file that is there.
  for ref in $(grep -oE '(href|src)="[^"#]+' "$file" | sed -E 's/^(href|src)="//'); do
    case "$ref" in http:*|https:*|mailto:*) continue ;; esac
    [ -f "$folder/$ref" ] || fail "$page refers to $ref, which is missing"
  done
  log=$work/$(basename "$page").log
  "$chromium" --headless --no-sandbox --disable-gpu --no-first-run --enable-logging=stderr --v=0 \
      --user-data-dir="$work/profile" --dump-dom "file://$file" > "$work/dom.html" 2> "$log" ||
    fail "chromium could not load $page"
  grep -q "<h1>" "$work/dom.html" || fail "$page shows no heading"
  if grep -E ":CONSOLE|ERR_FILE_NOT_FOUND|net::ERR" "$log"; then fail "$page: the browser complained"; fi
done
echo "help pages: all load cleanly"
