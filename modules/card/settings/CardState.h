#pragma once
// What the card page starts from: the settings file read and repaired against the data
// that is installed. A card layout or template that is gone gives way to the first
// complete card; a model or script that is gone to the first one found.
#include "modules/card/settings/CardFolders.h"
#include "modules/card/settings/CardSettingsFile.h"

#include <string>

namespace card::settings {

enum class CardAvailability {
    NoCard,    // no complete card design is installed
    NoModel,   // no model
    NoScript,  // no script
    Ready,
};

struct CardState {
    CardAvailability availability = CardAvailability::Ready;
    std::string contentPath;   // the card layout (.cnt)
    std::string templatePath;  // the page template (.htm)
    std::string modelPath, scriptPath;
    std::string imageType = ".jpg";
    std::string musicFile = "None";
    std::string effect;
    int autoPlay = 0, loop = 0;
    std::string texts[3], fonts[3];
};

// Reads `settingsPath` (made when missing) under `folders`. With `handedOver` the model
// and script come from the caller and are neither looked for nor written.
CardState LoadCardState(const CardFolders& folders, const std::string& settingsPath, bool handedOver = false);

// The card design whose layout is `contentPath`: its ini beside it.
std::string CardIniOf(const std::string& contentPath);

}  // namespace card::settings
