#pragma once
// What the text toolbar's two lists hold and how a font finds its entries in them.
#include <string>
#include <vector>

namespace card::view {

// The sizes the size list offers, in order.
inline constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
inline constexpr int kFontSizeCount = int(sizeof kFontSizes / sizeof kFontSizes[0]);

// The size list's entries as shown ("8" ... "72").
std::vector<std::string> FontSizeEntries();
// The face list's entries: the faces the window layer offers.
std::vector<std::string> FontFaceEntries();

// The first entry equal to face, case ignored; -1 when none.
int FaceEntryIndex(const std::vector<std::string>& faces, const std::string& face);
// The entry of a size; -1 when the list has no such size.
int SizeEntryIndex(int size);

}  // namespace card::view
