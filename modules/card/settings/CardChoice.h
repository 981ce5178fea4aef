#pragma once
// A card chosen in the cards' album, as its item text names it, resolved against the
// installed data. Names from card data are plain names inside their folders: a layout or
// template that is not is refused, a tune or effect that is not becomes none, and a
// background type that is not a dot and 1 to 8 letters or digits becomes ".jpg".
#include "modules/card/settings/CardFolders.h"

#include <string>

namespace card::settings {

struct CardChoice {
    std::string cardFolder;  // field 28 (either separator, trailing one or not)
    std::string layout;      // field 1
    std::string imageType;   // field 3
    std::string htmlFile;    // field 4
    std::string music;       // field 26
    std::string effect;      // field 27
};

struct ResolvedCard {
    std::string contentPath, templatePath;
    std::string imageType = ".jpg";
    std::string musicPath = "None";  // or the tune in the music folder
    std::string effect;              // the effect script's name in the effect folder, or empty
};

// False when the card folder is not one inside the cards' folder, or the layout or the
// template is not a plain name of a file there.
bool ResolveCardChoice(const CardFolders& folders, const CardChoice& choice, ResolvedCard& out);

}  // namespace card::settings
