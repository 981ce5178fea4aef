#!/usr/bin/env bash
# The pieces of tools/test.sh that decide whether a run passed.
#   retries: tools/ctest-run.sh on small CTest folders of its own: a desktop run (label x11)
#     whose display did not start is run again and named in the summary with how its second
#     try ended; a desktop run that fails once with its display up, and a failure of any other
#     test, fail the run. So does a folder with no test.
#   places: tools/private-places.sh in a mount namespace while another process writes into
#     one of its places throughout: the command sees none of those writes and they are not reported; what
#     the command made, changed or removed in its places is, except an X server's socket and
#     lock and the render kernel's counter; the folder under an overlay stays as it was, one
#     carried through a private place is the machine's; the command's status comes back. Exits 77 where no mount namespace can be made.
#   missing: the runs under valgrind are registered in the build whatever the machine has, and
#     they fail, never skip, where valgrind is missing; the card page's run fails where the
#     program has no card page.
#   test-run-test.sh SOURCE-DIR retries|places|missing [BUILD-DIR]
set -euo pipefail
src=$1
part=$2
build=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/test-run-XXXXXX")
writer=
trap '[ -n "$writer" ] && kill "$writer" 2> /dev/null; wait 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "test-run: $*" >&2; exit 1; }

case $part in
retries)
  # (a test that fails on its first run only, and one whose first run says its display did not
  # start: each leaves a mark for its next run in its case's folder, where CTest runs it)
  flaky() { echo "add_test($1 /bin/sh -c \"[ -e $1.once ] || { touch $1.once; exit 1; }\")"; }
  no_display_once() {
    echo "add_test($1 /bin/sh -c \"[ -e $1.once ] || { touch $1.once; echo 'display did not start: Xvfb gave no display' >&2; exit 1; }\")"
  }
  desktop() { echo "set_tests_properties($1 PROPERTIES LABELS x11)"; }
  plain="add_test(plain /bin/true)"
  # One case: its name, 1 when the run must fail, the summary's lines expected ("" where
  # nothing may be tried again), then the lines of its CTestTestfile.cmake.
  check() {
    local name=$1 want=$2 summary=$3 status=0 got
    shift 3
    mkdir "$work/$name"
    printf '%s\n' "$@" > "$work/$name/CTestTestfile.cmake"
    bash "$src/tools/ctest-run.sh" "$work/$name" 2 > "$work/$name.out" 2> "$work/$name.err" || status=$?
    [ $((status != 0)) = "$want" ] || { cat "$work/$name.out" "$work/$name.err" >&2; fail "$name: status $status"; }
    got=$(sed -n '/^tests tried a second time/,$p' "$work/$name.err")
    [ "$got" = "$summary" ] || fail "$name: the summary says '$got', not '$summary'"
    echo "retries: $name passed"
  }
  tried="tests tried a second time (their display did not start on the first):"
  check display-once 0 "$tried
  desk_once: passed on its second try" \
    "$plain" "$(no_display_once desk_once)" "$(desktop desk_once)"
  check display-never 1 "$tried
  desk.never: failed again
  desk_twice: passed on its second try" \
    "$plain" "add_test(desk.never /bin/sh -c \"echo 'display did not start: Xvfb gave no display'; exit 1\")" \
    "$(desktop desk.never)" "$(no_display_once desk_twice)" "$(desktop desk_twice)"
  # A desktop run that failed with its display up, or beside a failure of any other test, is
  # not tried again; nor is another test that says so, nor a run that names the line only in
  # its command.
  check desktop-fails-once 1 "" \
    "$plain" "$(flaky desk_flaky)" "$(desktop desk_flaky)"
  check other-test 1 "" \
    "$plain" "$(flaky unit_once)" "$(no_display_once desk_beside)" "$(desktop desk_beside)"
  check not-desktop 1 "" \
    "$plain" "$(no_display_once unit_once)"
  check line-in-command 1 "" \
    "$plain" "add_test(desk_quiet /bin/sh -c \"echo 'display did not start: ' > /dev/null; exit 1\")" "$(desktop desk_quiet)"
  # A build folder where no test is registered.
  check no-tests 1 "" ""
  ;;
places)
  unshare --mount --propagation private true 2> /dev/null || { echo "no mount namespace here: skipped"; exit 77; }
  # (the test's folder must lie outside the places it makes private: a build under /tmp, as in
  # a clone made with mktemp, has the test use a folder of its own in /var/tmp instead)
  case $work/ in
  /tmp/* | /dev/shm/*)
    rm -rf "$work"
    work=$(mktemp -d /var/tmp/test-run-XXXXXX 2> /dev/null) ||
      { echo "no folder outside /tmp and /dev/shm for the test: skipped"; exit 77; }
    ;;
  esac
  # Another process writes throughout into a folder that the command gets private, as /tmp
  # (the machine's /tmp is not this test's to write).
  shared=$work/shared
  mkdir -p "$shared/kept/deep"
  ( i=0; while :; do : > "$shared/outside-$i"; rm -f "$shared/outside-$((i - 5))"; i=$((i + 1)); sleep 0.02; done ) &
  writer=$!
  etc=$work/etc
  mkdir -p "$etc/sub"
  echo kept > "$etc/keep.txt"
  echo gone > "$etc/gone.txt"
  echo inside > "$etc/sub/inside.txt"
  cp -a "$etc" "$work/etc-before"
  sleep 0.2
  status=0
  # (the state folder inside a private place, as the install test has it)
  unshare --mount --propagation private bash "$src/tools/private-places.sh" "$shared/state" \
    --empty /tmp --empty /dev/shm --empty "$shared" --through "$shared/kept/deep" --overlay "$etc" -- bash -c '
      etc=$1 shared=$2
      sleep 0.3
      seen=$(ls -A "$shared" | grep -c outside || true)
      [ "$seen" = 0 ] || { echo "the command saw $seen of the outside writes"; exit 9; }
      [ "$(cat "$etc/keep.txt")" = kept ] || { echo "the overlay hides the folder"; exit 9; }
      touch /tmp/own-litter /tmp/.X11-unix/X7 /tmp/.X7-lock /dev/shm/own-shm /dev/shm/qv-render-kernel.0
      echo more >> "$etc/keep.txt"
      rm "$etc/gone.txt"
      touch "$etc/new.txt" "$etc/sub/deeper.txt"
      mkdir "$etc/newdir"
      echo through > "$shared/kept/deep/carried.txt"
      exit 3' command "$etc" "$shared" || status=$?
  [ "$status" = 3 ] || fail "the command's status 3 came back as $status"
  expected="changed $etc/keep.txt
made $etc/new.txt
made $etc/newdir
made $etc/sub/deeper.txt
made /dev/shm/own-shm
made /tmp/own-litter
removed $etc/gone.txt"
  expected=$(LC_ALL=C sort <<< "$expected")
  got=$(LC_ALL=C sort "$shared/state/left")
  [ "$got" = "$expected" ] || fail "reported:
$got
expected:
$expected"
  diff -r "$work/etc-before" "$etc" > /dev/null || fail "the folder under the overlay changed"
  ls -A /tmp | grep -q own-litter && fail "the command's /tmp was the machine's"
  [ "$(cat "$shared/kept/deep/carried.txt" 2> /dev/null)" = through ] || fail "the folder carried through was not the machine's"
  echo "places: the run's own writes reported, the outside writes neither seen nor reported"
  ;;
missing)
  [ -n "$build" ] || fail "missing: no build folder given"
  for name in qvplayer_valgrind_whole_life mainapp_valgrind_whole_life; do
    grep -rqF --include=CTestTestfile.cmake "add_test([=[$name]=]" "$build" || fail "$name is not registered in $build"
  done
  # Every program on the PATH but valgrind.
  mkdir "$work/bin"
  IFS=: read -ra folders <<< "$PATH"
  for folder in "${folders[@]}"; do
    [ -d "$folder" ] && ln -s "$folder"/* "$work/bin/" 2> /dev/null || true
  done
  rm -f "$work/bin"/valgrind*
  # A main program without the card page, as the page's run finds it.
  printf '#!/bin/sh\necho "$3:3: no child chCard on page 1" >&2\nexit 4\n' > "$work/no-card-page"
  chmod 755 "$work/no-card-page"
  # Each case: what is missing, a word its message must hold, the command.
  while IFS='|' read -r what word command; do
    status=0
    eval "$command" > "$work/out" 2>&1 || status=$?
    if [ "$status" = 0 ] || [ "$status" = 77 ]; then
      cat "$work/out" >&2
      fail "$what: ended with $status"
    fi
    grep -q "$word" "$work/out" || { cat "$work/out" >&2; fail "$what: no word of $word"; }
    echo "missing: $what fails the run (status $status)"
  done <<CASES
valgrind for qvplayer|missing valgrind|PATH=\$work/bin bash \$src/tools/qvplayer/tests/valgrind-whole-life.sh /bin/true \$src/data/models/astronaut.tjm \$work/qvplayer
valgrind for the main program|missing valgrind|PATH=\$work/bin bash \$src/mainapp/tests/valgrind_whole_life.sh /bin/true \$work/mainapp
the card page|has no card page|bash \$src/modules/card/tests/card_ui_run_test.sh \$work/no-card-page /bin/true
CASES
  ;;
*) fail "unknown part $part" ;;
esac
