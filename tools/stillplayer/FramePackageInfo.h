#pragma once
// The [info] section a frame package carries ("_qvzopk.ini"): the frame's files by plain
// name, its font and colours, and where the head sits. Names are taken from the ini's own
// folder only: a value with a folder part or ".." is refused, so no package can make the
// player read a file outside it.
#include <string>

#include "frameplayer/FrameEditInfo.h"
#include "frameplayer/StillPlayerInfo.h"

namespace stillplayer {

struct FramePackageInfo {
    frameplayer::STILLPLAYERINFO player;
    frameplayer::FRAMEEDITINFO edit;
};

// False with one line saying what and where (file, key) when the file cannot be read,
// has no [info] section, names a file outside its folder, names a missing file or holds
// a number that is not one.
bool ReadFramePackageInfo(const std::string& iniPath, FramePackageInfo& out, std::string* error);

}  // namespace stillplayer
