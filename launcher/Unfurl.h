#pragma once
// One run of the package launcher: the package's entries into a fresh folder, the launch
// program run there and awaited, the folder removed.
#include <cstdint>
#include <functional>
#include <string>

namespace launcher {

// Exit codes of a run that did not reach its launch program.
constexpr int kExitMissingData = 2;    // no package trailer
constexpr int kExitBadPackage = 3;     // a trailer, but entries that cannot be used
constexpr int kExitCannotLaunch = 127; // the launch program did not start

// How much a package may unpack to: each entry, and all of them together. Never more than
// the space free in the temporary folder either. Checked from the sizes the package states
// before anything is written, and held to while writing.
struct UnpackLimits {
    uint64_t entryBytes = uint64_t(512) << 20;
    uint64_t packageBytes = uint64_t(2) << 30;
};

// Where a run reports what went wrong (one line, without the program's name).
using NoticeSink = std::function<void(const std::string&)>;

// Which program plays a package in place of the program it carries: the path for the
// package's launch name, or empty when no program of ours plays that name.
using PlayerChoice = std::function<std::string(const std::string& launchName)>;

// The name an extracted entry gets in `dirFd`: a name ending in ".exe" (without regard to
// case) that exists already becomes stem + n + extension for the first n from 0 on that
// does not; every other name stays.
std::string MakeUniqueExeName(int dirFd, const std::string& name);

// Unfurls the package `packagePath` into a new folder under `tempParent` (by default the
// process's own temporary folder, platform::io::ProcessTempPath) and runs its
// launch program with the stored arguments and "/m<folder of the package>/". The launch
// program's exit status, or one of the codes above (a signal gives 128 + its number).
// With `player`, the program it names runs instead of the package's own copy, which is
// never made runnable; a launch name it does not know runs nothing (kExitCannotLaunch).
// The player takes no option from the package: it gets the switches /p and /l where the
// package has them, then "--" and the package's file names. A stored argument that is
// anything else (a path, an option, a name that is none of the entries) runs nothing
// (kExitBadPackage).
int Unfurl(const std::string& packagePath, const std::string& tempParent, const NoticeSink& notice,
           const PlayerChoice& player = {}, const UnpackLimits& limits = {});

}  // namespace launcher
