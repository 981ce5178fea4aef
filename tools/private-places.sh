#!/usr/bin/env bash
# Runs a command with places of the machine made private to it, so that what others write
# there meanwhile is neither seen by the command nor taken for its doing, and lists what the
# command's processes left in them. Meant to run in a mount namespace of its own:
#   unshare --mount --propagation private private-places.sh STATE [--empty DIR]... [--overlay DIR]...
#           [--through DIR]... -- COMMAND...
# --empty DIR: an empty tmpfs over DIR (open to all with the sticky bit, as /tmp is);
# --overlay DIR: DIR's content stays readable, what is written lands in a tmpfs above it;
# --through DIR: a folder that stays the machine's own, in its place, also inside an empty place.
# STATE is a folder of the caller's that holds none of the places (it may lie in an empty
# one); the tmpfs of the overlays is mounted in it and gone with the namespace. What was left is written to STATE/left, one
# line each ("made PATH", "changed PATH" or "removed PATH"), except what an X server keeps in /tmp (its socket
# and lock go with the server) and the render kernel's shared counter in /dev/shm, which stays
# by design. Exits with the command's status.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: private-places.sh STATE [--empty DIR]... [--overlay DIR]... [--through DIR]... -- COMMAND..." >&2; exit 2; }
state=$1
shift
empty=() overlay=() through=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --empty) empty+=("$2") ;;
    --overlay) overlay+=("$2") ;;
    --through) through+=("$2") ;;
    *) echo "private-places: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ "${1:-}" = -- ] || { echo "private-places: no command after --" >&2; exit 2; }
shift
# (a folder carried through that lies in no empty place is in its place anyway)
inside_empty() {
  local dir
  for dir in "${empty[@]}"; do case "$1/" in "$dir/"?*) return 0 ;; esac; done
  return 1
}
wanted=()
for dir in "${through[@]}"; do inside_empty "$dir" && wanted+=("$dir"); done
through=("${wanted[@]}")
mkdir -p "$state"
: > "$state/left"
# STATE and the folders carried through stay reachable by descriptor while the empty places
# cover them, and are put back in their places from there.
state_fd=
exec {state_fd}< "$state"
fds=()
for dir in "${through[@]}"; do
  exec {fd}< "$dir"
  fds+=("$fd")
done
for dir in "${empty[@]}"; do
  mount -t tmpfs -o mode=1777 qv-private "$dir"
done
if ! [ -d "$state" ]; then
  mkdir -p "$state"
  mount --no-canonicalize --bind "/proc/self/fd/$state_fd" "$state"
fi
n=0
for dir in "${through[@]}"; do
  mkdir -p "$dir"
  mount --no-canonicalize --bind "/proc/self/fd/${fds[n]}" "$dir"
  n=$((n + 1))
done
mkdir -p "$state/upper"
mount -t tmpfs -o mode=0700 qv-private-upper "$state/upper"
# X clients look for the servers' sockets in /tmp/.X11-unix, which a system makes at start.
for dir in "${empty[@]}"; do
  [ "$dir" = /tmp ] && mkdir -m 1777 /tmp/.X11-unix
done
n=0
for dir in "${overlay[@]}"; do
  n=$((n + 1))
  # (the place as it was stays in view under STATE, to tell folders made from those only passed)
  mkdir "$state/upper/$n" "$state/upper/$n.work" "$state/upper/$n.lower"
  mount --bind "$dir" "$state/upper/$n.lower"
  mount -t overlay qv-private -o "lowerdir=$dir,upperdir=$state/upper/$n,workdir=$state/upper/$n.work" "$dir"
done
status=0
"$@" || status=$?
{
  for dir in "${empty[@]}"; do
    find "$dir" -mindepth 1 -printf "made $dir/%P\n"
  done | while read -r what path; do
    # (what leads to a folder carried through, or to STATE, is not the command's doing)
    for kept in "${through[@]}" "$state"; do
      case "$kept/" in "$path/"*) continue 2 ;; esac
      case "$path/" in "$kept/"*) continue 2 ;; esac
    done
    echo "$what $path"
  done
  n=0
  for dir in "${overlay[@]}"; do
    n=$((n + 1))
    # An overlay marks what was removed from below with a character device 0/0, and copies up
    # the folders on the way to what was written.
    find "$state/upper/$n" -mindepth 1 \( -type c -printf "removed %P\n" \) -o \( -type d -printf "folder %P\n" \) -o -printf "made %P\n" |
      while read -r what path; do
        if [ "$what" = folder ]; then
          [ -d "$state/upper/$n.lower/$path" ] && continue
          what=made
        elif [ "$what" = made ] && [ -e "$state/upper/$n.lower/$path" ]; then
          what=changed
        fi
        echo "$what $dir/$path"
      done
  done
} | grep -Ev "^made (/tmp/\.X11-unix(/X[0-9]+)?|/tmp/\.X[0-9]+-lock|/dev/shm/qv-render-kernel\.[0-9]+)$" > "$state/left" || true
exit "$status"
