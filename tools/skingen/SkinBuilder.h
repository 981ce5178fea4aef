#pragma once
// Draws a described skin with the window layer's GDI and fonts and lays its cells out the
// way the panel reads them: the background shows every child's normal look; the face strip
// holds hover, disabled, pressed or checked (through an image child), thumb and frame cells.
#include <memory>
#include <string>

#include "panel/content/ContentFileImage.h"
#include "platform/win/Surface.h"
#include "tools/skingen/SkinDescription.h"

namespace skingen {

struct SkinFiles {
    std::string name;
    panel::ContentFileImage content;
    std::unique_ptr<platform::win::Surface> background, face;
    std::string profile;  // the text profile section
};

bool BuildSkin(const SkinDescription& skin, SkinFiles& out, std::string* error);
// NAME.cnt, NAME_bg.bmp, NAME_fc.bmp (24 bits) and NAME.ini in `folder`.
bool WriteSkin(const SkinFiles& files, const std::string& folder, std::string* error);

}  // namespace skingen
