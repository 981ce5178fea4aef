#pragma once
// Clean-ups that run when a signal ends the process: SIGTERM, SIGHUP, SIGINT and SIGQUIT,
// where the program has left them to end it (it has chosen nothing else for them). The
// handler runs every clean-up, then lets the signal end the process as it would have.
// Files and folders the process made go with it so, however it is ended short of SIGKILL.
// A library that carries its own copy of this (linked in statically) chains its handler to
// the one in place, so every copy's clean-ups run.

namespace platform::io {

// Adds `cleanup` (run in the signal handler: it may make async-signal-safe calls only).
// Up to eight clean-ups are kept; false when there is no room for one more.
bool RunAtEndingSignal(void (*cleanup)());

}  // namespace platform::io
