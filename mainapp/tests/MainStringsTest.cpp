// Main program strings: the bundle's text unless missing or starting with "*", and the
// copy into a caller's buffer that refuses what does not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mainapp/MainStrings.h"
#include "platform/io/TempDir.h"

using namespace mainapp;

namespace {

TEST(MainStringsTest, BundleOverOwnTable) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-mainstrings-"));
    std::filesystem::create_directories(dir.path() + "/QVZOResource");
    std::ofstream(dir.path() + "/QVZOResource/resources.txt")
        << "[Strings]\n1003=Start\n1004=*\n1005=*Send\n1006=\n";
    const MainStrings strings(dir.path());
    ASSERT_NE(strings.bundle(), nullptr);
    struct Case {
        uint32_t id;
        std::string text;
    };
    const Case cases[] = {
        {1003, "Start"},                     // the bundle's
        {1004, "Send a WimboCard"},          // "*": the program's own
        {1005, "Send a Parlamo Messenger"},  // begins with "*"
        {1006, ""},                          // empty but present: kept
        {1011, "Parlamo"},                   // missing in the bundle
        {1036, "Vastrel\\Parlamo\\3.0"},
        {99, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(strings.Get(c.id), c.text) << c.id;
    EXPECT_EQ(MainStrings(dir.path() + "/missing").Get(1003), "Home");
}

TEST(MainStringsTest, CopyRefusesWhatDoesNotFit) {
    const MainStrings strings;
    char buffer[8];
    EXPECT_TRUE(strings.CopyTo(1011, buffer, 8));  // "Parlamo" and its terminator
    EXPECT_STREQ(buffer, "Parlamo");
    EXPECT_FALSE(strings.CopyTo(1003, buffer, 4));  // "Home" needs 5
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(strings.CopyTo(1011, nullptr, 8));
    EXPECT_FALSE(strings.CopyTo(1011, buffer, 0));
}

}  // namespace
