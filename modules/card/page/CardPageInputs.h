#pragma once
// What a card page is made from, as the card page holds it.
#include "modules/card/settings/EffectList.h"

#include <string>

namespace card::page {

struct CardPlayer {
    std::string modelPath, scriptPath;
    int autoPlay = 0, loop = 0;
    int posX = 0, posY = 0, width = 0, height = 0;  // the player's rectangle in the card view
};

struct CardPageInputs {
    std::string programFolder;   // holds "loading.gif" and "header.ini"
    std::string effectFolder;    // the effect pictures
    std::string contentPath;     // the card layout: its folder and name give the buttons
    std::string templatePath;    // the page template
    std::string backgroundPath;  // the background with the texts drawn in
    std::string musicPath;       // "None" or the tune
    bool musicChosen = false;    // the music list's selection is above 0
    bool effectChosen = false;   // the effect list's selection is above 0
    settings::EffectRecord effect;
    int width = 0, height = 0;   // the card view
    CardPlayer player;
};

}  // namespace card::page
