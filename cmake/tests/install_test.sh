#!/usr/bin/env bash
# Installs the build into an empty prefix, makes it read-only and runs the programs from
# there and from the build tree (its staged bin/) with a fresh home folder: the results
# must be the same byte for byte, nothing may be written into the prefix, and
# QV_DATA_ROOT / --data-root must move the program data.
# With a third word the same install is used by an ordinary user instead (nobody with an
# empty home of its own, where the test runs as root; else this user with a second home):
#   pages    the whole main program end to end
#   users    the card page, and two users' registrations and settings side by side
#   desktop  the main program on a desktop with real input, the desktop's opener on its files,
#            and the card page's hand-over and end from outside
# Screenshots go to OUT-DIR. A checkout may lie in a folder closed to other users (root's
# home is one): the install then goes to /tmp, where the ordinary user reaches it, and that
# user runs the scripts from a copy of the source made there.
# Usage: install_test.sh BUILD-DIR SOURCE-DIR [pages|users|desktop OUT-DIR]
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
mode=${3:-layout}
case $mode in
  layout) ;;
  pages|users|desktop) [ $# -eq 4 ] || { echo "usage: install_test.sh BUILD-DIR SOURCE-DIR [pages|users|desktop OUT-DIR]" >&2; exit 2; }
                 mkdir -p "$4"; shots=$(cd "$4" && pwd) ;;
  *) echo "install test: unknown part $mode" >&2; exit 2 ;;
esac
# (the ordinary user is nobody where this runs as root)
setpriv_nobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
nobody_runs=
[ "$(id -u)" = 0 ] && command -v setpriv > /dev/null && id nobody > /dev/null 2>&1 && nobody_runs=1
base=${TMPDIR:-/tmp}
[ -n "$nobody_runs" ] && ! setpriv_nobody test -x "$base" && base=/tmp
work=$(mktemp -d "$base/qv-install-XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install failed (see $work/install.log)"

# The layout.
share=$prefix/share/talkinghead
programs="tpstool tjmtool qvrender qvexport qvplayer scngen scnpreview facerender rkdemo lipsync-cli lipsync-keys
          lipsync-datatool lipsync-eval wingallery voxbench-cli qvdispatch cntgen cntdump skingen cntview unfurler postplayer stillplayer qvfit qvvoice albumtool
          packageplayer"
for p in $programs; do
  [ -x "$prefix/bin/$p" ] || fail "$prefix/bin/$p is missing"
  [ -x "$build/bin/$p" ] || fail "$build/bin/$p is not staged"
done
for f in lib/libQVRenderKernel.so lib/libAviSink.so lib/libVoxBench.so lib/OsculaData/WimboMapping.ini \
         lib/libQvPack.so share/talkinghead/exprres/resources.txt \
         lib/libPanelKit.so share/talkinghead/skins/controls.cnt \
         lib/libWmvSink.so lib/libMovSink.so lib/libRmBridge.so \
         lib/libHrmSink.so lib/libRmSink.so share/talkinghead/Profile/parlamo28.prx share/talkinghead/device/qvdevice.ini \
         share/talkinghead/wmv.html share/talkinghead/rm.html \
         share/talkinghead/models/astronaut.tjm \
         share/talkinghead/samples/speech.wav share/talkinghead/female.scn share/talkinghead/OsculaData/WimboMapping.ini \
         share/talkinghead/unfurler.exe share/talkinghead/postplayer.exe share/talkinghead/stillplayer.exe \
         share/talkinghead/frame/root.ini share/talkinghead/frame/classic/f1.cnt share/talkinghead/content/2_m.bmp \
         share/talkinghead/parlamo_frame.url share/talkinghead/content/2-4.cnt \
         lib/libQVZOProcBase.so lib/libQVZOCreateTJM.so lib/libQVZOCreateTPS.so share/talkinghead/editor/Dovazoz.exe share/talkinghead/editor/talkwriter.exe \
         share/talkinghead/content/create/tjmpage.cnt share/talkinghead/content/create/tpspage.cnt \
         share/talkinghead/qvzoresource/resources.txt share/talkinghead/qvzoresource/hand.cur \
         share/talkinghead/qvzoresource/parlamo.ico share/talkinghead/qvzoresource/about.bmp \
         share/talkinghead/qvzotips.ini share/talkinghead/tips/tip0.png share/talkinghead/content/tips.cnt \
         share/talkinghead/card/birthday/cballoon.cnt share/talkinghead/card/seasons/csunny.htm \
         share/talkinghead/card/root.ini share/talkinghead/content/1.cnt share/talkinghead/content/txttb.cnt \
         share/talkinghead/content/1-1.cnt share/talkinghead/content/album-1.cnt \
         share/talkinghead/loading.gif share/talkinghead/header.ini share/talkinghead/music/waltz.mid \
         share/talkinghead/effect/effect.ini share/talkinghead/tjm/people/astronaut.tjm \
         share/talkinghead/tps/greetings/greeting.tps \
         lib/libqvalbum.so share/talkinghead/content/album/album-1.cnt share/talkinghead/content/album/toolbar1.cnt; do
  [ -e "$prefix/$f" ] || fail "$prefix/$f is missing"
  [ -e "$build/$f" ] || fail "$build/$f is not staged"
done
# The libraries over espeak-ng, libgcab, GIO, FFmpeg and ImageMagick, which programs load
# on first use (the build tree's are found where the build made them).
for f in libQvSpeechEspeak.so libQvCabinet.so libQvGioTrash.so libQvMediaCodecs.so libQvImageCodecs.so; do
  [ -f "$prefix/lib/$f" ] || fail "$prefix/lib/$f is missing"
done
# The registry's machine-wide seed is installed (and not staged in the build tree).
grep -q '"Product Build"' "$prefix/etc/qv/machine.reg" 2>/dev/null || fail "$prefix/etc/qv/machine.reg is missing its seed"
# The registrations of the install's own controls name the libraries by the prefix.
grep -q 'InprocServer32\]' "$share/registry/classes.reg" || fail "$share/registry/classes.reg holds no control"
if grep -q "$build" "$share/registry/classes.reg"; then fail "the shipped registrations name the build tree"; fi
# The desktop's entries, file types and icon; the entries start the installed programs.
for entry in talkinghead talkinghead-voice-editor talkinghead-package-player; do
  [ -f "$prefix/share/applications/$entry.desktop" ] || fail "$entry.desktop is missing"
done
for entry in "$prefix"/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "${entry##*/} does not validate"
  grep -q "^Exec=$prefix/bin/" "$entry" || fail "${entry##*/} does not start $prefix/bin"
done
[ -s "$prefix/share/icons/hicolor/32x32/apps/talkinghead.png" ] || fail "the icon is missing"
# The install itself brought the prefix's desktop databases up to date: nothing here runs
# update-mime-database or update-desktop-database.
[ -s "$prefix/share/mime/mime.cache" ] || fail "the install made no MIME database in $prefix/share/mime"
grep -q '^application/x-talkinghead-script=.*talkinghead.desktop' "$prefix/share/applications/mimeinfo.cache" 2>/dev/null ||
  fail "the install made no desktop database in $prefix/share/applications"
for pair in samples/greeting.tps:application/x-talkinghead-script models/astronaut.tjm:application/x-talkinghead-model; do
  file=$share/${pair%%:*} wanted=${pair#*:}
  # (as a desktop's opener sees it; xdg-mime outside a desktop session asks file(1) instead)
  type=$(XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/no-data-home gio info -a standard::content-type "$file" |
         sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "$wanted" ] || fail "the desktop takes $file for '$type'"
  default=$(XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/no-data-home XDG_CONFIG_HOME=$work/no-config \
            xdg-mime query default "$wanted")
  [ "$default" = talkinghead.desktop ] || fail "$wanted opens with '$default'"
done
# (outputs taken whole first: under pipefail, grep -q ending early would fail the writer)
links=$(find "$prefix" -type l -lname "$build/*")
[ -z "$links" ] || fail "the install links into the build tree"
libraries=$(ldd "$prefix/bin/qvrender")
[[ $libraries == *"libQVRenderKernel.so => $prefix/bin/../lib/"* ]] || fail "installed qvrender does not load the installed kernel"

chmod -R a-w "$prefix"
touch "$work/stamp"
sleep 1
export HOME=$work/home
# The user's folders as a user's own run finds them: the test run's registry and config
# folders are not this user's.
unset QV_REGISTRY_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME QV_DATA_ROOT

# The ordinary user's parts: root runs them as nobody, with an empty home of its own that
# also holds its temporary folder; anyone else runs them as itself with such a home. What
# nobody writes outside that home is found by its owner afterwards. (The home is short-named
# in /tmp, as a user's is short: the programs' sockets are made below it, and a socket's
# name holds at most 107 bytes.)
if [ "$mode" != layout ]; then
  other=$(mktemp -d /tmp/qv-user-XXXXXX)
  trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work" "$other"' EXIT
  mkdir -p "$other/tmp" "$other/shots"
  chmod a+rx "$work"
  user_env=(PATH="$PATH" HOME="$other" TMPDIR="$other/tmp" LANG=C.UTF-8
            ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}")
  as_user() { env -i "${user_env[@]}" "$@"; }
  nobody=0
  if [ "$(id -u)" = 0 ]; then
    [ -n "$nobody_runs" ] || fail "root cannot run the ordinary user's part: no setpriv or no user nobody"
    # The scripts from a copy of the source beside the install (without its builds and
    # history): the checkout may be closed to nobody.
    mkdir "$work/src"
    excluded=(--exclude=./.git --exclude=./build)
    case $build/ in "$src"/?*) excluded+=("--exclude=./${build#"$src"/}") ;; esac
    tar -C "$src" "${excluded[@]}" -cf - . | tar -C "$work/src" -xf - || fail "cannot copy the source for the ordinary user"
    src=$work/src
    as_user() { setpriv_nobody env -i "${user_env[@]}" "$@"; }
    # Where a mount namespace can be made, each of nobody's runs gets /tmp, /var/tmp and
    # /dev/shm of its own (its home, the install and the scripts carried through), so that what it leaves there is told
    # apart from what others (another test run's nobody) write meanwhile.
    if unshare --mount --propagation private true 2> /dev/null; then
      private_user() {
        local status=0
        unshare --mount --propagation private bash "$src/tools/private-places.sh" "$work/places" \
          --empty /tmp --empty /var/tmp --empty /dev/shm --through "$other" --through "$work" --through "$src" -- \
          setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env -i "${user_env[@]}" "$@" || status=$?
        cat "$work/places/left" >> "$work/left-outside" 2> /dev/null || true
        return "$status"
      }
      as_user() { private_user "$@"; }
    fi
    as_user test -x "$prefix/bin/QVZOMain" && as_user test -r "$src/tests/e2e/run.sh" ||
      fail "nobody cannot reach the install in $work or the scripts in $src"
    nobody=1
    chown -R nobody "$other"
  fi
  [ -x "$prefix/bin/QVZOMain" ] || fail "$prefix/bin/QVZOMain is missing"
  case $mode in
    pages)
      as_user bash "$src/tests/e2e/run.sh" "$prefix/bin" "$other/shots" > "$work/pages.log" 2>&1 ||
        { cat "$work/pages.log" >&2; fail "the whole main program fails for an ordinary user"; }
      grep '^e2e:' "$work/pages.log" || true
      ;;
    users)
      # The card page with no registration step: a card made, saved and mailed.
      as_user bash "$src/modules/card/tests/card_ui_run_test.sh" "$prefix/bin/QVZOMain" "$prefix/bin/qvdispatch" \
        > "$work/card.log" 2>&1 || { cat "$work/card.log" >&2; fail "the card page fails for an ordinary user"; }
      grep '^card run:' "$work/card.log" || true
      # Two users: root registered and switched the card's script preview on first; the
      # other user still makes the controls, registers and sets its own switch, and neither
      # sees the other's.
      printf 'page 1\nclick chTps\nclick %%preview\nclick Cancel\npage 0\nquit\n' > "$work/preview.ui"
      chmod a+r "$work/preview.ui"
      preview() {  # WHO RENDEZVOUS RUNNER...: toggles the switch once in a headless run of that user
        local who=$1 rendezvous=$2
        shift 2
        "$@" env QV_PRESENTER=headless QV_AUDIO=null QV_WIN_RENDEZVOUS="$rendezvous" \
          "$prefix/bin/QVZOMain" --trace --ui-script "$work/preview.ui" > /dev/null 2> "$work/preview.log" ||
          { cat "$work/preview.log" >&2; fail "the preview switch cannot be set by $who"; }
      }
      switch_of() { sed -n 's/^"TPS preview"=dword:0*\([0-9]\)$/\1/p' "$1/.config/talkinghead/machine.reg" 2> /dev/null; }
      root_home=$HOME
      "$prefix/bin/qvdispatch" register "$prefix/lib/libQvPack.so" || fail "root cannot register the installed QvPack"
      preview root "$work/rendezvous" env
      [ "$(switch_of "$root_home")" = 1 ] || fail "root's preview switch is not in root's folder"
      cp "$root_home/.config/talkinghead/classes.reg" "$work/root-classes.reg"
      size=$(as_user "$prefix/bin/qvdispatch" create QVPACK.QvPackCtrl.1 get SizeW) ||
        fail "root's registration locks the other user out"
      [ "$size" = 256 ] || fail "the export control answers SizeW $size to the other user"
      as_user "$prefix/bin/qvdispatch" register "$prefix/lib/libQvPack.so" || fail "the other user cannot register"
      [ -s "$other/.config/talkinghead/classes.reg" ] || fail "the other user's registration is not in its home"
      [ -z "$(switch_of "$other")" ] || fail "the other user starts with root's preview switch"
      preview "the other user" "$other/tmp/rendezvous" as_user  # on: the page opens with it off
      [ "$(switch_of "$other")" = 1 ] || fail "the other user's preview switch is not in its home"
      preview "the other user" "$other/tmp/rendezvous" as_user  # off: the page opens with it on
      [ "$(switch_of "$other")" = 0 ] || fail "the other user's preview switch does not stick"
      [ "$(switch_of "$root_home")" = 1 ] || fail "the other user's switch changed root's"
      cmp -s "$work/root-classes.reg" "$root_home/.config/talkinghead/classes.reg" ||
        fail "the other user's registration changed root's"
      echo "install test: root and an ordinary user each registered and set the preview switch apart"
      ;;
    desktop)
      as_user bash "$src/tools/mainapp/xvfb-e2e.sh" "$prefix/bin/QVZOMain" "$other/shots" > "$work/desktop.log" 2>&1 ||
        { cat "$work/desktop.log" >&2; fail "the main program on a desktop fails for an ordinary user"; }
      grep '^e2e: all' "$work/desktop.log" || true
      as_user bash "$src/tests/desktop/xdg-open.sh" "$prefix" "$other/shots" > "$work/open.log" 2>&1 ||
        { cat "$work/open.log" >&2; fail "the desktop's opener fails for an ordinary user"; }
      grep -e '^xdg-open run:' -e '^screenshot' "$work/open.log" || true
      # The card page: typed texts kept when a model and a script are handed over, and the
      # program killed from outside after a visit to the file manager.
      as_user env QV_CARD_ROUNDS=10 bash "$src/tools/mainapp/xvfb-card-page.sh" "$prefix/bin/QVZOMain" "$other/shots/card" \
        > "$work/card-page.log" 2>&1 || { cat "$work/card-page.log" >&2; fail "the card page on a desktop fails for an ordinary user"; }
      grep -e '^card page:' -e '^hand-over:' "$work/card-page.log" || true
      mkdir -p "$shots/card"
      cp "$other/shots/card"/*.png "$shots/card"/ 2> /dev/null || true
      ;;
  esac
  written=$(find "$prefix" -newer "$work/stamp" | head -3)
  [ -z "$written" ] || fail "an ordinary user's run wrote into the install: $written"
  if [ -e "$work/left-outside" ]; then
    outside=$(head -3 "$work/left-outside")
    [ -z "$outside" ] || fail "the ordinary user's run wrote outside its home and temporary folder: $outside"
  elif [ "$nobody" = 1 ]; then
    # (an X server's socket and lock go with the server; the render kernel's counter stays by
    # design)
    outside=$(find /tmp /var/tmp /dev/shm -xdev -path "$other" -prune -o -user nobody -newer "$work/stamp" -print 2> /dev/null |
              grep -Ev '^(/tmp/\.X11-unix/X[0-9]+|/tmp/\.X[0-9]+-lock|/dev/shm/qv-render-kernel\.[0-9]+)$' | head -3 || true)
    [ -z "$outside" ] || fail "the ordinary user's run wrote outside its home and temporary folder: $outside"
  fi
  cp "$other/shots"/*.png "$shots"/ 2> /dev/null || true
  echo "install test: the $mode part passed for $( [ "$nobody" = 1 ] && echo nobody || id -un) from the read-only install; screenshots in $shots"
  exit 0
fi

# The same jobs with one layout's programs and data.
jobs() {  # bin-dir data-dir out-dir [extra qvrender options...]
  local bin=$1 data=$2 out=$3
  shift 3
  mkdir -p "$out/frames"
  "$bin/tpstool" encode --quality 3 "$data/samples/speech.wav" "$out/speech.tps" > /dev/null
  "$bin/tpstool" decode "$out/speech.tps" "$out/speech.wav" > /dev/null
  # The lip-sync data folder is found where the kernel looks, with no link made by hand.
  "$bin/qvrender" --model "$data/models/astronaut.tjm" --source "$data/samples/speech.wav" \
    --out "$out/frames" --fps 10 --size 160,120 --seed 1 "$@" > /dev/null 2> "$out.qvrender.log"
  local count
  count=$(ls "$out/frames" | grep -c '^f[0-9]*\.bmp$')
  "$bin/qvexport" avi --frames "$out/frames/f" --wav "$out/frames/voice.wav" --fps 10 --count "$count" \
    "$out/movie.avi" > /dev/null
  # The text script is spoken through the speech library, loaded from this layout's lib/.
  mkdir -p "$out/spoken"
  "$bin/qvrender" --model "$data/models/astronaut.tjm" --source "$data/samples/greeting.tps" \
    --out "$out/spoken" --fps 10 --size 160,120 --seed 1 > /dev/null 2> "$out.spoken.log"
  "$bin/lipsync-cli" analyze "$data/samples/speech.wav" --data "$data/OsculaData" > "$out/analysis.txt"
  "$bin/scngen" "$out/female.scn" > /dev/null
  "$bin/tjmtool" info "$data/models/astronaut.tjm" > "$out/model.txt"
  # The voice editor lip-syncs with the data folder beside its library.
  "$bin/voxbench-cli" import "$data/samples/speech.wav" info keys save "$out/editor.tps" --quality 3 \
    > "$out/editor.txt" 2> "$out.voxbench.log"
}

jobs "$build/bin" "$build/share/talkinghead" "$work/from-build" || fail "a job failed from the build tree"
# (LD_DEBUG=files: each process of the install's jobs names the files it loads in ld/jobs.PID)
mkdir -p "$work/ld"
LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld/jobs jobs "$prefix/bin" "$share" "$work/from-install" ||
  fail "a job failed from the install"
diff -r "$work/from-build" "$work/from-install" > "$work/diff.txt" || fail "results differ: $(head -3 "$work/diff.txt")"
# The libraries a program loads on first use come from the install it runs from.
loaded_files() {  # LOG-STEM: every file the processes logged there loaded
  cat "$1".* 2> /dev/null | sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*/\1/p' | sort -u
}
loaded_from_install() {  # LOG-STEM LIBRARY WHO
  local place
  place=$(loaded_files "$1" | grep "/$2\$" | head -1 || true)
  [ -n "$place" ] || fail "$3 did not load $2"
  [ "$(cd "$(dirname "$place")" && pwd -P)" = "$(cd "$prefix/lib" && pwd -P)" ] || fail "$3 loaded $place, not the install's"
}
loaded_from_install "$work/ld/jobs" libQvSpeechEspeak.so "the installed qvrender speaking a text"
# The desktop trash through the installed album tool, with the user's data folder in the test's.
mkdir -p "$work/album/people"
cp "$share/models/astronaut.tjm" "$work/album/people/"
XDG_DATA_HOME=$work/trash-home LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld/trash \
  "$prefix/bin/albumtool" delete "$work/album" models astronaut --answer yes > /dev/null 2> "$work/trash.err" ||
  fail "the installed albumtool cannot move a model to the desktop trash: $(head -1 "$work/trash.err")"
[ -f "$work/trash-home/Trash/files/astronaut.tjm" ] && [ ! -e "$work/album/people/astronaut.tjm" ] ||
  fail "the installed albumtool did not move the model to the desktop trash"
loaded_from_install "$work/ld/trash" libQvGioTrash.so "the installed albumtool"
# Every installed program starts (its help or usage; not every tool answers --help with 0).
for p in $programs; do
  status=0
  "$prefix/bin/$p" --help > /dev/null 2> "$work/start.err" || status=$?
  if [ "$status" -ge 126 ] || grep -q "error while loading" "$work/start.err"; then
    fail "$p does not start from the install: $(head -1 "$work/start.err")"
  fi
done
written=$(find "$prefix" -newer "$work/stamp" | head -3)
[ -z "$written" ] || fail "written into the install: $written"

# A data root moves the program data: an empty one has no lip-sync data folder, one whose
# share/talkinghead is the install's works like the install.
mkdir -p "$work/empty-root" "$work/root/share" "$work/empty-out"
ln -s "$share" "$work/root/share/talkinghead"
if "$prefix/bin/qvrender" --data-root "$work/empty-root" --model "$share/models/astronaut.tjm" \
     --source "$share/samples/speech.wav" --out "$work/empty-out" --fps 10 --size 160,120 --seed 1 \
     > /dev/null 2> "$work/empty.err"; then
  fail "qvrender found lip-sync data under an empty --data-root"
fi
grep -q "cannot load source" "$work/empty.err" || fail "qvrender under an empty --data-root: $(head -1 "$work/empty.err")"
mkdir -p "$work/root-out"
QV_DATA_ROOT=$work/root "$prefix/bin/qvrender" --model "$share/models/astronaut.tjm" --source "$share/samples/speech.wav" \
  --out "$work/root-out" --fps 10 --size 160,120 --seed 1 > /dev/null 2>&1 || fail "qvrender failed under QV_DATA_ROOT"
diff -r "$work/from-install/frames" "$work/root-out" > /dev/null || fail "frames under QV_DATA_ROOT differ"
# The installed export control registers (into the data root's registry) and is made by its ProgID.
"$prefix/bin/qvdispatch" --data-root "$work/root" register "$prefix/lib/libQvPack.so" \
  || fail "qvdispatch cannot register the installed QvPack"
size=$("$prefix/bin/qvdispatch" --data-root "$work/root" create QVPACK.QvPackCtrl.1 get SizeW) \
  || fail "qvdispatch cannot make the installed export control"
[ "$size" = 256 ] || fail "the installed export control answers SizeW $size"
# Without any registration step, from the read-only install and an empty home, the
# install's own controls are made by their ProgIDs.
size=$("$prefix/bin/qvdispatch" create QVPACK.QvPackCtrl.1 get SizeW) \
  || fail "the installed export control is not found without registering it"
[ "$size" = 256 ] || fail "the unregistered export control answers SizeW $size"
"$prefix/bin/qvdispatch" create QVALBUM.AlbumCtrl.1 > /dev/null || fail "the installed album control is not found"
# A talking-message package made by the installed export control and saved without its
# program bit, as a mail's attachment is: the desktop takes it for a package (a Windows
# program of that name stays one), opens it in the package player, and that plays it.
mkdir -p "$work/package"
LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld/package \
  "$prefix/bin/qvdispatch" create QVPACK.QvPackCtrl.1 put TjmName="$share/models/astronaut.tjm" \
  put TpsName="$share/samples/greeting.tps" call PackExe "$work/package/talk.exe" > /dev/null \
  || fail "the installed export control makes no package"
loaded_from_install "$work/ld/package" libQvCabinet.so "the installed export control packing its cabinets"
chmod a-x "$work/package/talk.exe"
printf 'MZ\220\0' > "$work/package/windows.exe"
for pair in talk.exe:application/x-talkinghead-package windows.exe:application/x-ms-dos-executable; do
  type=$(XDG_DATA_DIRS=$prefix/share:/usr/share XDG_DATA_HOME=$work/no-data-home \
         gio info -a standard::content-type "$work/package/${pair%%:*}" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "${pair#*:}" ] || fail "the desktop takes ${pair%%:*} for '$type'"
done
default=$(XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/no-data-home XDG_CONFIG_HOME=$work/no-config \
          xdg-mime query default application/x-talkinghead-package)
[ "$default" = talkinghead-package-player.desktop ] || fail "a package opens with '$default'"
QV_PRESENTER=headless QV_AUDIO=null "$prefix/bin/packageplayer" "$work/package/talk.exe" > /dev/null \
  2> "$work/package.err" || fail "the package player does not play the package: $(head -1 "$work/package.err")"
# A user's own registration goes to the user's folder and leaves the others alone.
"$prefix/bin/qvdispatch" register "$prefix/lib/libQvPack.so" || fail "a user cannot register the installed QvPack"
[ -s "$HOME/.config/talkinghead/classes.reg" ] || fail "the user's registration is not in the user's folder"
# The installed main program starts headless from the read-only install with its data and
# resource library: a main page painted and captured.
if [ -x "$prefix/bin/QVZOMain" ]; then
  QV_PRESENTER=headless QV_AUDIO=null QV_WIN_RENDEZVOUS=$work/rendezvous LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld/main \
    "$prefix/bin/QVZOMain" --capture "$work/main.png" --at 300 > /dev/null 2> "$work/main.err" \
    || fail "the installed QVZOMain failed: $(head -1 "$work/main.err")"
  [ -s "$work/main.png" ] || fail "the installed QVZOMain wrote no capture"
  # Its start writes no cabinet, trashes nothing and has not spoken yet (the welcome face's
  # voice is chosen, which needs no speech library): neither libgcab, GIO nor espeak-ng is loaded.
  unused=$(loaded_files "$work/ld/main" |
    grep -E '(^|/)(libQvCabinet|libQvGioTrash|libQvSpeechEspeak|libgcab-1\.0|libgio-2\.0|libespeak-ng)\.so' || true)
  [ -z "$unused" ] || fail "the installed QVZOMain loads at its start what it does not use: $unused"
fi
# An ordinary user (nobody, an empty home of its own) on the root-owned, read-only install:
# the controls are found, the user's registration and settings land in that home, and a
# second user's registration by root before does not stand in the way.
if [ -n "$nobody_runs" ]; then
  chmod a+rx "$work"
  setpriv_nobody test -x "$prefix/bin/qvdispatch" || fail "nobody cannot reach the install in $prefix"
  other=$work/nobody-home
  mkdir -p "$other/tmp"
  chown -R nobody "$other"
  as_nobody() {
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env -i PATH="$PATH" HOME="$other" \
      TMPDIR="$other/tmp" QV_WIN_RENDEZVOUS="$other/rendezvous" QV_PRESENTER=headless QV_AUDIO=null \
      ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
  }
  size=$(as_nobody "$prefix/bin/qvdispatch" create QVPACK.QvPackCtrl.1 get SizeW) \
    || fail "an ordinary user cannot make the installed export control"
  [ "$size" = 256 ] || fail "the export control answers SizeW $size to an ordinary user"
  as_nobody "$prefix/bin/qvdispatch" register "$prefix/lib/libQvPack.so" || fail "an ordinary user cannot register"
  [ -s "$other/.config/talkinghead/classes.reg" ] || fail "the ordinary user's registration is not in its home"
  as_nobody "$prefix/bin/QVZOMain" --capture "$other/main.png" --at 300 > /dev/null 2> "$work/nobody.err" \
    || fail "QVZOMain fails for an ordinary user: $(head -1 "$work/nobody.err")"
  written=$(find "$prefix" -newer "$work/stamp" | head -3)
  [ -z "$written" ] || fail "an ordinary user's run wrote into the install: $written"
fi
echo "install test: $(ls "$work/from-install/frames" | wc -l) files of frames and sound, a movie, an analysis, a scene and a model summary alike from the build tree and the read-only install"
