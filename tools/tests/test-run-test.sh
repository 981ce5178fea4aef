#!/usr/bin/env bash
# The pieces of tools/test.sh that decide whether a run passed.
#   retries: tools/ctest-run.sh on small CTest folders of its own: a desktop run (label x11)
#     that fails once is run again and named in the summary with how its second try ended; a
#     failure of another test is not tried again.
#   places: tools/private-places.sh in a mount namespace while another process writes into
#     one of its places throughout: the command sees none of those writes and they are not reported; what
#     the command made, changed or removed in its places is, except an X server's socket and
#     lock and the render kernel's counter; the folder under an overlay stays as it was, one
#     carried through a private place is the machine's; the command's status comes back. Exits 77 where no mount namespace can be made.
#   test-run-test.sh SOURCE-DIR retries|places
set -euo pipefail
src=$1
part=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/test-run-XXXXXX")
writer=
trap '[ -n "$writer" ] && kill "$writer" 2> /dev/null; wait 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "test-run: $*" >&2; exit 1; }

case $part in
retries)
  flaky() { echo "add_test($1 /bin/sh -c \"[ -e $work/$1.once ] || { touch $work/$1.once; exit 1; }\")"; }
  desktop() { echo "set_tests_properties($1 PROPERTIES LABELS x11)"; }
  # One case: its name, 1 when the run must fail, the summary's lines expected ("" where
  # nothing may be tried again), then the lines of its CTestTestfile.cmake beside a test that
  # passes.
  check() {
    local name=$1 want=$2 summary=$3 status=0 got
    shift 3
    mkdir "$work/$name"
    printf '%s\n' "add_test(plain /bin/true)" "$@" > "$work/$name/CTestTestfile.cmake"
    bash "$src/tools/ctest-run.sh" "$work/$name" 2 > "$work/$name.out" 2> "$work/$name.err" || status=$?
    [ $((status != 0)) = "$want" ] || { cat "$work/$name.out" "$work/$name.err" >&2; fail "$name: status $status"; }
    got=$(sed -n '/^tests tried a second time:$/,$p' "$work/$name.err")
    [ "$got" = "$summary" ] || fail "$name: the summary says '$got', not '$summary'"
    echo "retries: $name passed"
  }
  check flaky-desktop 0 "tests tried a second time:
  desk_once: passed on its second try" \
    "$(flaky desk_once)" "$(desktop desk_once)"
  check failing-desktop 1 "tests tried a second time:
  desk_broken: failed again
  desk_twice: passed on its second try" \
    "add_test(desk_broken /bin/false)" "$(desktop desk_broken)" "$(flaky desk_twice)" "$(desktop desk_twice)"
  check other-test 1 "" \
    "$(flaky unit_once)" "$(flaky desk_beside)" "$(desktop desk_beside)"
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
*) fail "unknown part $part" ;;
esac
