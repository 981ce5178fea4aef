// The thumbnail cache: its capacity and order, invalidation and the pictures by kind.
#include <gtest/gtest.h>

#include "album/data/ThumbnailCache.h"
#include "album/data/tests/AlbumTestFiles.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace album;

namespace {

// Script pictures 40 x 20, each kind its own grey; the kinds asked for are counted.
struct Pictures {
    // Each time the cache asks the provider for a picture, the kind is added here in order, so the
    // list shows which lookups built a new picture.
    std::vector<int> asked;
    CThumbnailCache::ScriptPictureProvider Provider() {
        return [this](int kind) -> std::optional<DeviceBitmap> {
            asked.push_back(kind);
            DeviceBitmap b = DeviceBitmap::Make(40, 20);
            // Each kind fills its picture with its own grey byte, kind × 50, so pictures of
            // different kinds differ.
            std::fill(b.bits.begin(), b.bits.end(), uint8_t(kind * 50));
            return b;
        };
    }
};

}  // namespace

// The cache holds 64 entries. The 65th picture made evicts the earliest one made, and lookups that
// make nothing do not change that order.
TEST(ThumbnailCache, SixtyFifthEvictsTheFirstMadeAndLookupsDoNotReorder) {
    Pictures pictures;
    CThumbnailCache cache(pictures.Provider());
    cache.SetDisplayType(DisplayType::Scripts);
    // Passing true builds a missing entry, and each build asks the provider once, which is why 65
    // builds give 65 asks below.
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(cache.GetLarge("/none/", "s" + std::to_string(i) + ".tps", true));
    EXPECT_EQ(cache.Count(), 64u);
    // Looking at the first again does not make it newer.
    EXPECT_TRUE(cache.GetSmall("/none/", "s0.tps", false));
    ASSERT_TRUE(cache.GetLarge("/none/", "s64.tps", true));
    EXPECT_EQ(cache.Count(), 64u);
    EXPECT_FALSE(cache.GetLarge("/none/", "s0.tps", false));
    EXPECT_TRUE(cache.GetLarge("/none/", "s1.tps", false));
    // Keys() lists the newest entry first: s64 is first, and s1 is now the oldest.
    EXPECT_EQ(cache.Keys().front(), "/none/s64.tps");
    EXPECT_EQ(cache.Keys().back(), "/none/s1.tps");
    EXPECT_EQ(pictures.asked.size(), 65u);
}

TEST(ThumbnailCache, InvalidateIgnoresCaseAndLookupsDoNot) {
    Pictures pictures;
    CThumbnailCache cache(pictures.Provider());
    cache.SetDisplayType(DisplayType::Scripts);
    // A folder given without its trailing slash makes the same key as one given with it, as the
    // lookup with "/a/Cat/" below shows.
    ASSERT_TRUE(cache.GetLarge("/a/Cat", "One.tps", true));  // folder without its '/'
    ASSERT_TRUE(cache.GetLarge("/a/Cat/", "Two.tps", true));
    EXPECT_FALSE(cache.GetLarge("/a/cat/", "one.tps", false)) << "look-ups compare exactly";
    // Invalidate and Rename compare paths ignoring case, unlike GetLarge and GetSmall, so the
    // upper-case path still removes "/a/Cat/One.tps".
    cache.Invalidate("/A/CAT/ONE.TPS");
    EXPECT_FALSE(cache.GetLarge("/a/Cat/", "One.tps", false));
    EXPECT_TRUE(cache.GetLarge("/a/Cat/", "Two.tps", false));
    cache.Rename("/a/cat/two.tps", "/a/Cat/Three.tps");
    EXPECT_TRUE(cache.GetSmall("/a/Cat/", "Three.tps", false));
    cache.ClearAll();
    EXPECT_EQ(cache.Count(), 0u);
}

TEST(ThumbnailCache, PicturesByKind) {
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-cache-"));
    // Scripts: the kind's picture (an unreadable script counts as kind 0), small fitted into 30.
    album::testing::ScriptSpec ps3;
    ps3.tag = "ps3";
    ASSERT_TRUE(platform::io::WriteFileAtomically(temp.file("k1.tps"), album::testing::ScriptBytes(ps3)));
    Pictures pictures;
    CThumbnailCache cache(pictures.Provider());
    cache.SetDisplayType(DisplayType::Scripts);
    // The script's kind picture is 40 × 20; fitted into a width of 30 it becomes 30 × 15.
    const auto small = cache.GetSmall(temp.path(), "k1.tps", true);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 30);
    EXPECT_EQ(small->height, 15);
    ASSERT_TRUE(cache.GetLarge(temp.path(), "bad.tps", true));
    // The ps3 script asked for kind 1, and the unreadable "bad.tps" asked for kind 0 but still got
    // a picture.
    EXPECT_EQ(pictures.asked, (std::vector<int>{1, 0}));

    // Without pictures nothing is cached.
    CThumbnailCache bare;
    bare.SetDisplayType(DisplayType::Scripts);
    EXPECT_FALSE(bare.GetLarge(temp.path(), "k1.tps", true));
    EXPECT_EQ(bare.Count(), 0u);

    // Models: the face fitted into 75 and 30; a bad model is not cached.
    ASSERT_TRUE(tjm::WriteTjmFile(temp.file("m.tjm"), tjm::testing::SampleModel(true)));  // 8 x 6 face
    CThumbnailCache models;
    // The 8 × 6 face fitted into a width of 75 gets a height of 6 × 75 / 8 = 56.25, kept as 56.
    const auto large = models.GetLarge(temp.path(), "m.tjm", true);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->width, 75);
    EXPECT_EQ(large->height, 56);
    // Passing false makes nothing new, so the small picture was already made together with the
    // large one.
    EXPECT_EQ(models.GetSmall(temp.path(), "m.tjm", false)->width, 30);
    // A script file is not a model, so no picture comes back and the count stays at 1.
    EXPECT_FALSE(models.GetLarge(temp.path(), "k1.tps", true));
    EXPECT_EQ(models.Count(), 1u);

    // Cards: exactly 132 x 74 and 32 x 20, whatever the picture's aspect.
    std::vector<uint8_t> rgb(10 * 30 * 3, 90), bmp;
    // The picture is 10 wide and 30 tall, the opposite aspect of the 132 × 74 card, to show that
    // cards are stretched to fixed sizes.
    ASSERT_TRUE(platform::image::EncodePicture(rgb.data(), 10, 30, "RGB", platform::image::PictureFormat::Bmp, bmp));
    ASSERT_TRUE(platform::io::WriteFileAtomically(temp.file("c1.bmp"), bmp));
    CThumbnailCache cards;
    cards.SetDisplayType(DisplayType::Cards);
    const auto card = cards.GetLarge(temp.path(), "c1.bmp", true);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->width, 132);
    EXPECT_EQ(card->height, 74);
    EXPECT_EQ(cards.GetSmall(temp.path(), "c1.bmp", false)->width, 32);
    EXPECT_EQ(cards.GetSmall(temp.path(), "c1.bmp", false)->height, 20);
    cards.SetDisplayType(DisplayType::Frames);
    // The same key is found with the folder given with a trailing slash, and the picture made
    // before the kind changed is still returned.
    const auto frame = cards.GetSmall(temp.path() + "/", "c1.bmp", false);
    ASSERT_TRUE(frame) << "a change of kind keeps what was made";
}
