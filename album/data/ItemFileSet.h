#pragma once
// The files that make up a card or a frame, read from the item itself: its record (the ini
// file), the files the record names, the pictures its layout (.cnt) names and the pictures
// the pages take from the layout's name. Never a pattern: the card "c1" never takes a file
// of "c10", nor a stray file that merely starts like it.
#include <cstddef>
#include <string>
#include <vector>

#include "album/data/DisplayType.h"

namespace album {

// The names (not paths) of the existing regular files of `folder` that belong to the item
// whose own file is `itemFile`:
// - models and scripts: the file itself;
// - cards and frames (`itemFile` is the record, an ini file): the record; the plain names its
//   section ([CardInfo] or [FrameInfo]) gives (Content, Thumbnail, HtmlFile, Rgn, Mask) when
//   they lie in the folder; the layout's background and face pictures, with the image
//   extension the pages load them with (cards ".bmp", frames the record's Image), and their
//   region caches (".rgn" beside them); the layout's name with the record's Image (the card's
//   background, the frame's picture); for cards also the nine button pictures and the
//   reduced picture the card page takes from the layout's name (N_play.jpg ... N_r.jpg).
// Names are matched without regard to case. Empty for a bad name or a missing item file.
std::vector<std::string> ItemFileSet(const std::string& folder, const std::string& itemFile, DisplayType type);

}  // namespace album
