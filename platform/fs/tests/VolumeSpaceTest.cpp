/*
 * Checks QueryVolume on an existing temporary folder and on a not-yet-written file below it, which
 * climbs to that folder and so shares its device and mount point. It also checks "/", whose mount
 * point is "/", and that a default VolumeInfo matches nothing, since its ok is false.
 */
#include <gtest/gtest.h>

#include "platform/fs/VolumeSpace.h"
#include "platform/io/TempDir.h"

using platform::fs::QueryVolume;

TEST(VolumeSpace, AnswersForFoldersAndFilesStillToBeWritten) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvfs"));
    auto folder = QueryVolume(dir.path());
    ASSERT_TRUE(folder.ok);
    EXPECT_GT(folder.freeBytes, 0);
    EXPECT_FALSE(folder.mountPoint.empty());
    EXPECT_EQ(folder.mountPoint.front(), '/');
    // A file (and a folder chain) that does not exist yet lies on its parent's volume.
    auto pending = QueryVolume(dir.file("not/yet/there.avi"));
    ASSERT_TRUE(pending.ok);
    EXPECT_TRUE(platform::fs::SameVolume(folder, pending));
    EXPECT_EQ(folder.mountPoint, pending.mountPoint);
    auto root = QueryVolume("/");
    ASSERT_TRUE(root.ok);
    EXPECT_EQ(root.mountPoint, "/");
    EXPECT_FALSE(platform::fs::SameVolume(folder, platform::fs::VolumeInfo{}));
}
