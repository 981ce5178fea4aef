#pragma once
// The files that make up a card or a frame: an exact set of names, never a prefix pattern
// (the card "c1" never takes a file of "c10").
#include <cstddef>
#include <string>
#include <vector>

#include "album/data/DisplayType.h"

namespace album {

// The names (not paths) of the existing files in `folder` that belong to the item `stem`
// of the kind: the stem with the kind's extensions, the stem with the button and picture
// suffixes (_play, _play_o, _play_d, _pause..., _stop..., _r, _s, _m) and the plain names
// the item's ini file gives (Content, Thumbnail, HtmlFile, Rgn, Mask) when they lie in the
// folder. Names are matched without regard to case. Empty for an empty or bad stem.
// Models and scripts: the single file stem + ".tjm" / ".tps" when it exists.
std::vector<std::string> ItemFileSet(const std::string& folder, const std::string& stem, DisplayType type);

}  // namespace album
