/*
 * Copies the layout, window shape, mask, image type, font, colours, transparency and player
 * switches from FrameSettings into a STILLPLAYERINFO, leaving out the frame name, model, script,
 * link, format and head edit.
 */
#include "modules/messenger/settings/PlayerSetup.h"

namespace messenger::settings {

frameplayer::STILLPLAYERINFO PlayerSetupOf(const FrameSettings& s) {
    frameplayer::STILLPLAYERINFO info;
    info.content = s.layoutPath;
    info.region = s.regionPath;
    info.mask = s.maskPath;
    info.imageType = s.imageType;
    info.foreground = s.foreground;
    info.background = s.background;
    info.fontName = s.fontName;
    info.fontSize = s.fontSize;
    info.fontStyle = s.fontStyle;
    info.transparent = s.transparent;
    info.loop = s.loop;
    info.autoPlay = s.autoPlay;
    return info;
}

}  // namespace messenger::settings
