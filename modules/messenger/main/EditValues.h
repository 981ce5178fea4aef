#pragma once
// The head's place in its frame as the settings keep it and as the frame player takes it.
#include "frameplayer/FrameEditInfo.h"
#include "modules/messenger/settings/FrameSettingsFile.h"

namespace messenger {

inline frameplayer::FRAMEEDITINFO ToPlayer(const settings::FrameEdit& e) {
    return {e.translateX, e.translateY, e.rotate, e.scale};
}

inline settings::FrameEdit FromPlayer(const frameplayer::FRAMEEDITINFO& e) {
    return {e.translateX, e.translateY, e.rotate, e.scale};
}

}  // namespace messenger
