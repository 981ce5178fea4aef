#pragma once
// The frame player's set-up record made from the page's frame settings.
#include "frameplayer/StillPlayerInfo.h"
#include "modules/messenger/settings/FrameSettingsFile.h"

namespace messenger::settings {

frameplayer::STILLPLAYERINFO PlayerSetupOf(const FrameSettings& settings);

}  // namespace messenger::settings
