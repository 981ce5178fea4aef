#pragma once
// What the messenger page starts from: its settings file read and repaired against the
// frames, models and scripts that are installed. A frame layout, window shape or mask that
// is gone gives way to the first complete frame; a model or script that is gone to the
// first one found. Stored names are "folder\file" under their root, each part a plain name.
#include "modules/card/settings/CardFolders.h"
#include "modules/messenger/settings/FrameSettingsFile.h"

#include <string>

namespace messenger::settings {

enum class FrameAvailability {
    NoFrame,   // no complete frame is installed
    NoModel,   // no model
    NoScript,  // no script
    Ready,
};

struct FrameState {
    FrameAvailability availability = FrameAvailability::Ready;
    FrameSettings settings;
};

// The folder of the frames under the program folder.
std::string FramesFolder(const card::settings::CardFolders& folders);

// Reads `settingsPath` (the file need not exist) under `folders`. With `handedOver` the model
// and script come from the caller and are neither looked for nor written. `ok` is false
// when no complete frame exists (availability NoFrame); the repairs are written to the file.
FrameState LoadFrameState(const card::settings::CardFolders& folders, const std::string& settingsPath,
                          bool handedOver, bool& ok);

}  // namespace messenger::settings
