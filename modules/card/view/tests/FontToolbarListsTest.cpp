// The text toolbar's lists: sixteen sizes, the installed faces, and how a font finds its
// entries (a face not listed or a size not offered finds none).
#include <gtest/gtest.h>

#include "modules/card/view/FontToolbarLists.h"

using namespace card::view;

namespace {

TEST(FontToolbarLists, SizeListHoldsSixteenSizesAndOnlyThoseAreFound) {
    EXPECT_EQ(FontSizeEntries(), (std::vector<std::string>{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22",
                                                          "24", "26", "28", "36", "48", "72"}));
    const std::pair<int, int> cases[] = {{8, 0}, {12, 4}, {13, -1}, {72, 15}, {0, -1}, {73, -1}, {-8, -1}};
    for (auto [size, entry] : cases) EXPECT_EQ(SizeEntryIndex(size), entry) << "size " << size;
}

TEST(FontToolbarLists, FaceListOffersTheDefaultFaceAndFindsFacesCaseIgnored) {
    std::vector<std::string> faces = FontFaceEntries();
    ASSERT_FALSE(faces.empty());
    int arial = FaceEntryIndex(faces, "Arial");
    ASSERT_GE(arial, 0);
    EXPECT_EQ(FaceEntryIndex(faces, "ARIAL"), arial);
    EXPECT_EQ(FaceEntryIndex(faces, "No Such Face"), -1);
    EXPECT_EQ(FaceEntryIndex(faces, ""), -1);
    // The first of equal entries is the one found.
    EXPECT_EQ(FaceEntryIndex({"Serif", "sans", "Sans"}, "SANS"), 1);
}

}  // namespace
