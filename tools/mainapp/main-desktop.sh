# Sourced by the desktop runs of the main program once they set `main` (QVZOMain), `out` (the
# screenshot folder) and `what` (the word their messages start with): checks the tools they
# use, makes `out` absolute, makes a work folder `work` that goes at the end together with the
# program (`app`) and the desktop, starts a private desktop (Xvfb with openbox), gives the
# program a home, XDG folders, registry and rendezvous folder of its own, and defines `fail`, `expect`,
# `shot`, `find_window` and `browser_that_notes`.
for tool in Xvfb openbox xdotool xwininfo import compare convert; do
  command -v "$tool" > /dev/null || { echo "missing $tool (bash tools/install-deps.sh)"; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
QV_XVFB_PID= QV_WM_PID=
app=
trap '[ -n "$app" ] && kill $app 2>/dev/null; kill $QV_WM_PID $QV_XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../xvfb/desktop.sh" "$work" 1024x768
unset QV_PRESENTER
export QV_AUDIO=${QV_AUDIO:-null} HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
# A registry of its own too: what other tests of the run register (a test control under a real
# control's class, file types opened by their own stand-ins) must not reach the program; the
# install's own registrations are read beneath it.
export QV_REGISTRY_DIR=$work/registry
mkdir -p "$HOME/Documents" "$QV_REGISTRY_DIR"
fail() { echo "$what: $*" >&2; sed 's/^/  trace: /' "$work/trace.log" >&2; import -window root "$out/failure.png" 2>/dev/null || true; exit 1; }
expect() {  # LINE WHAT: waits up to 10 s (expect_tenths tenths) for a trace line
  for _ in $(seq "${expect_tenths:-100}"); do grep -qx "$1" "$work/trace.log" && return 0; sleep 0.1; done
  fail "$2"
}
shot() { sleep "${2:-0.6}"; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }
find_window() {  # TITLE-REGEX WHAT: the window's id once it shows (20 s)
  local id=
  for _ in $(seq 200); do id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1) && [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || fail "$2"
  echo "$id"
}
# The desktop's browser (every name it goes by) only notes what it was asked to open, in
# $work/browser.log.
browser_that_notes() {
  mkdir -p "$work/bin"
  local b
  for b in xdg-open x-www-browser sensible-browser chromium firefox; do
    printf '#!/bin/sh\necho "$@" >> %s/browser.log\n' "$work" > "$work/bin/$b"
    chmod +x "$work/bin/$b"
  done
  export PATH=$work/bin:$PATH BROWSER=$work/bin/xdg-open
}
