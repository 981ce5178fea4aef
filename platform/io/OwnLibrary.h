#pragma once
// Our own libraries that a program loads only once it needs them, so that programs which
// never call them never load the large libraries behind them (FFmpeg, ImageMagick).
#include <string>

namespace platform::io {

// Loads the library `fileName` once and returns its function `entry` (never unloaded).
// It is looked for beside the library or program that holds `anchor` (any function of
// the caller's), in the lib/ folder beside that one's bin/ folder (the install layout),
// and then at `buildPath`, where the build made it. Every place comes from our own files,
// never from the environment. Null, and why, when none loads.
void* LoadOwnLibraryEntry(const char* fileName, const char* entry, const void* anchor, const char* buildPath,
                          std::string* error = nullptr);

}  // namespace platform::io
