#include <gtest/gtest.h>

#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"

using namespace platform::io;

TEST(IniFile, ProfileSemantics) {
    IniFile ini;
    ini.Parse("; comment\n[Main]\nName = \"Bob\" \nCount=42abc\nneg=-7\nname=second\n\n[other]\nx=1\r\n");
    EXPECT_EQ(ini.GetString("MAIN", "NAME"), "Bob");  // case-insensitive, first wins, quotes dropped
    EXPECT_EQ(ini.GetInt("main", "count", 5), 42);
    EXPECT_EQ(ini.GetInt("main", "neg", 5), -7);
    EXPECT_EQ(ini.GetInt("main", "missing", 5), 5);
    EXPECT_EQ(ini.GetInt("main", "name", 5), 0);  // present but not a number
    EXPECT_EQ(ini.GetString("none", "x", "def"), "def");
    EXPECT_EQ(ini.GetString("Other", "X"), "1");
    EXPECT_EQ(ini.Keys("main").size(), 4u);
}

TEST(IniFile, WritesKeepCommentsAndRoundTrip) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    std::string f = d.file("t.ini");
    EXPECT_EQ(ProfileGetString(f, "a", "b", "none"), "none");  // missing file reads as empty
    ASSERT_TRUE(ProfileWriteString(f, "Sec", "Key", "v1"));
    ASSERT_TRUE(ProfileWriteString(f, "sec", "key", "v2"));
    ASSERT_TRUE(ProfileWriteString(f, "sec", "other", "9"));
    EXPECT_EQ(ProfileGetString(f, "SEC", "KEY"), "v2");
    EXPECT_EQ(ProfileGetInt(f, "sec", "other", 0), 9);
    IniFile ini;
    ASSERT_TRUE(ini.Load(f));
    EXPECT_EQ(ini.Text(), "[Sec]\nKey=v2\nother=9\n");
    ini.DeleteKey("SEC", "key");
    ini.DeleteSection("nothing");
    EXPECT_EQ(ini.Text(), "[Sec]\nother=9\n");
    ini.DeleteSection("sec");
    EXPECT_TRUE(ini.Sections().empty());
}
