#!/usr/bin/env bash
# The desktop's opener on the program's files, from an installed prefix: with the prefix's
# share/ first in XDG_DATA_DIRS (its file types and program entries, their databases brought
# up to date) and no desktop session (xdg-open's generic way: the file's type from the MIME
# database, the type's program from the entries), `xdg-open FILE` on a private desktop (Xvfb
# with openbox) starts the installed main program with that file, and its window shows.
# A script (.tps, its name with a space) and a model (.tjm) are opened, each by a start of
# its own; then a package made by the installed export control and saved without its
# program bit as "OmaMessenger.exe", as a mail's attachment is, opens in the package player,
# which plays it in its window, while a Windows program of that name stays one. The
# screenshots go to OUT-DIR: look at them.
#   xdg-open.sh PREFIX OUT-DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: xdg-open.sh PREFIX OUT-DIR" >&2; exit 2; }
prefix=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in xdg-open xdg-mime xdotool import pgrep; do
  command -v "$tool" > /dev/null || { echo "xdg-open run: missing $tool (bash tools/install-deps.sh)" >&2; exit 1; }
done
main=$prefix/bin/QVZOMain
[ -x "$main" ] || { echo "xdg-open run: $main is missing" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/xdg-open-XXXXXX")
QV_XVFB_PID= QV_WM_PID=
opener= app=
trap '[ -n "$app" ] && kill $app 2>/dev/null; [ -n "$opener" ] && kill $opener 2>/dev/null;
      kill $QV_WM_PID $QV_XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "xdg-open run: $*" >&2; cat "$work"/open-*.log >&2 2>/dev/null || true; exit 1; }
. "$here/../../tools/xvfb/desktop.sh" "$work" 1024x768

# A user of the desktop without settings of its own: only the install and the system
# describe the files.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION QV_PRESENTER BROWSER
export QV_AUDIO=null
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$work/files"
data=$prefix/share/talkinghead
cp "$data/samples/greeting.tps" "$work/files/my greeting.tps"
cp "$data/models/astronaut.tjm" "$work/files/astronaut.tjm"

# `xdg-open FILE` in the background (its output in LOG): `opener` is its process, and `app`
# the one of PROGRAM the opener started below it with FILE, whole, on its command line.
open_with() {  # FILE PROGRAM LOG
  local child word found=0 program
  program=$(readlink -f "$2")
  xdg-open "$1" > "$3" 2>&1 &
  opener=$!
  app=
  for _ in $(seq 200); do
    for child in $(pgrep -P "$opener" || true); do
      [ "$(readlink -f "/proc/$child/exe" 2>/dev/null)" = "$program" ] && app=$child && break
    done
    [ -n "$app" ] && break
    kill -0 "$opener" 2>/dev/null || fail "xdg-open ended without starting ${2##*/} for ${1##*/}"
    sleep 0.1
  done
  [ -n "$app" ] || fail "xdg-open did not start $2 for ${1##*/}"
  mapfile -d '' words < "/proc/$app/cmdline"
  for word in "${words[@]:1}"; do [ "$word" = "$1" ] && found=1; done
  [ "$found" = 1 ] || fail "${2##*/} was started with: ${words[*]}"
}

# `window`: the visible window whose title matches TITLE, once it shows while `app` runs (30 s).
window_of() {  # TITLE WHAT
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$window" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended before $2 showed"
    sleep 0.1
  done
  fail "$2 did not show"
}

n=0
for pair in "my greeting.tps:application/x-talkinghead-script" "astronaut.tjm:application/x-talkinghead-model"; do
  n=$((n + 1))
  file=$work/files/${pair%%:*} wanted=${pair#*:}
  type=$(xdg-mime query filetype "$file" | sed 's/;.*//')
  [ "$type" = "$wanted" ] || fail "the desktop takes ${file##*/} for '$type', not $wanted"
  export QV_WIN_RENDEZVOUS=$work/rendezvous-$n
  open_with "$file" "$main" "$work/open-$n.log"
  window_of "^Parlamo v3.0 Zolan Edition$" "the main window for ${file##*/}"
  # The screenshot once the screen has settled (two looks a second apart alike; 20 s at most).
  last=
  for _ in $(seq 20); do
    sleep 1
    now=$(import -window root -depth 8 rgb:- | md5sum)
    [ "$now" = "$last" ] && break
    last=$now
  done
  shot=$out/opened-${file##*.}.png
  import -window root "$shot"
  echo "screenshot: $shot (${file##*/})"
  kill "$app"
  wait "$opener" 2>/dev/null || true
  app= opener=
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^Parlamo v3.0 Zolan Edition$" > /dev/null 2>&1 || break; sleep 0.1; done
done

# A received package, and a Windows program under the same name beside it.
mkdir -p "$work/files/windows"
"$prefix/bin/qvdispatch" create QVPACK.QvPackCtrl.1 put TjmName="$data/models/astronaut.tjm" \
  put TpsName="$data/samples/greeting.tps" call PackExe "$work/files/OmaMessenger.exe" > "$work/pack.log" 2>&1 ||
  fail "the installed export control made no package: $(head -3 "$work/pack.log")"
chmod a-x "$work/files/OmaMessenger.exe"
printf 'MZ\220\0\3\0\0\0\4\0\0\0\377\377\0\0' > "$work/files/windows/OmaMessenger.exe"
for pair in "OmaMessenger.exe:application/x-talkinghead-package" "windows/OmaMessenger.exe:application/x-ms-dos-executable"; do
  file=$work/files/${pair%%:*} wanted=${pair#*:}
  type=$(xdg-mime query filetype "$file" | sed 's/;.*//')
  [ "$type" = "$wanted" ] || fail "the desktop takes ${pair%%:*} for '$type', not $wanted"
done
open_with "$work/files/OmaMessenger.exe" "$prefix/bin/packageplayer" "$work/open-package.log"
window_of "^Talking message$" "the package's player window"
sleep 1
shot=$out/opened-package.png
import -window root "$shot"
echo "screenshot: $shot (OmaMessenger.exe)"
# The player's window closed as a person closes it ends the package player.
xdotool windowclose "$window" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the package player did not end when its player's window was closed"
wait "$opener" 2>/dev/null || true
app= opener=
[ -z "$(ls -A "$HOME/Downloads" 2>/dev/null)" ] || fail "the package was put into Downloads"
echo "xdg-open run: a script and a model opened in the installed program, a package in the package player"
