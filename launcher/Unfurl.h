#pragma once
// One run of the package launcher: the package's entries into a fresh folder, the launch
// program run there and awaited, the folder removed.
#include <functional>
#include <string>

namespace launcher {

// Exit codes of a run that did not reach its launch program.
constexpr int kExitMissingData = 2;    // no package trailer
constexpr int kExitBadPackage = 3;     // a trailer, but entries that cannot be used
constexpr int kExitCannotLaunch = 127; // the launch program did not start

// Where a run reports what went wrong (one line, without the program's name).
using NoticeSink = std::function<void(const std::string&)>;

// Which program plays a package in place of the program it carries: the path for the
// package's launch name, or empty when no program of ours plays that name.
using PlayerChoice = std::function<std::string(const std::string& launchName)>;

// The name an extracted entry gets in `dirFd`: a name ending in ".exe" (without regard to
// case) that exists already becomes stem + n + extension for the first n from 0 on that
// does not; every other name stays.
std::string MakeUniqueExeName(int dirFd, const std::string& name);

// Unfurls the package `packagePath` into a new folder under `tempParent` and runs its
// launch program with the stored arguments and "/m<folder of the package>/". The launch
// program's exit status, or one of the codes above (a signal gives 128 + its number).
// With `player`, the program it names runs instead of the package's own copy, which is
// never made runnable; a launch name it does not know runs nothing (kExitCannotLaunch).
int Unfurl(const std::string& packagePath, const std::string& tempParent, const NoticeSink& notice,
           const PlayerChoice& player = {});

}  // namespace launcher
