#include <gtest/gtest.h>

#include "album/data/AlbumCardItem.h"

TEST(AlbumCardItem, MissingFileGivesEmptyFields) {
    const album::ALBUMCARDITEM c = album::ReadCardItem("/nonexistent/c1.ini", "/cat/");
    EXPECT_TRUE(c.name.empty());
    EXPECT_EQ(c.category, "/cat/");
}
