// The file manager's resources (the bundle beside the program over the module's own table)
// and its two tabs' buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/filemanager/CMgrInterface.h"
#include "modules/filemanager/windows/CMgrTjmTabCnt.h"
#include "modules/filemanager/windows/CMgrTpsTabCnt.h"
#include "modules/filemanager/windows/CResourceDll.h"
#include "platform/io/TempDir.h"
#include "platform/win/Resources.h"

using namespace filemanager;
namespace win = platform::win;

namespace {

class ResourcesTest : public testing::Test {
protected:
    // The bundle folder holds both a string table and a cursor file; a second own table in "own"
    // sets different texts for the same ids, so each case can tell which side answered.
    void SetUp() override {
        ASSERT_TRUE(program_.Create("qv-mgrres-"));
        const std::string bundle = program_.file("QVZOResource");  // found without regard to case
        std::filesystem::create_directories(bundle);
        std::filesystem::copy_file(QV_HAND_CURSOR, bundle + "/hand.cur");
        // The bundle's entries are laid out to hit every rule: plain text, "*"-led, empty, a lone
        // "*", starred on both sides, and a long text to cut.
        std::ofstream(bundle + "/resources.txt") << "[Strings]\n11004=Bundle text\n11005=*bundle star\n"
                                                 << "11006=\n11007=*\n11020=*both\n11021=Long bundle text\n"
                                                 << "[Cursors]\n11002=hand.cur\n";
        std::filesystem::create_directories(program_.file("own"));
        std::filesystem::copy_file(QV_HAND_CURSOR, program_.file("own/hand.cur"));
        own_ = win::RegisterBuiltinResources(
            "[Strings]\n11004=Own 11004\n11005=Own 11005\n11006=Own 11006\n11007=Own 11007\n11008=Own 11008\n"
            "11020=*own star\n[Cursors]\n12000=hand.cur\n",
            program_.file("own"));
    }

    platform::io::PrivateTempDir program_;
    win::HINSTANCE own_ = nullptr;
};

// "with" has the bundle under the own table, "without" has only the own table, because loading
// from a missing folder answers 0.
TEST_F(ResourcesTest, StringsComeFromTheBundleUnlessItLacksOrStarsThem) {
    CResourceDll with, without;
    ASSERT_EQ(with.Load(program_.path()), 1);
    ASSERT_EQ(without.Load(program_.file("nowhere")), 0);
    with.SetOwnResources(own_);
    without.SetOwnResources(own_);
    struct Case {
        unsigned id;
        int size;
        int answer;  // with the bundle
        const char* text;
        int ownAnswer;  // without it
        const char* ownText;
    };
    // Each case gives the answer and buffer expected from both objects. 11008 is missing from the
    // bundle, so both read the own text. 11020 is starred on both sides, so the own starred text
    // is copied but the answer is 0. 11021 with size 5 keeps four characters plus the terminator,
    // "Long"; the own table lacks it, so "without" gives an empty string.
    const Case cases[] = {
        {11004, 64, 1, "Bundle text", 1, "Own 11004"},
        {11005, 64, 1, "Own 11005", 1, "Own 11005"},  // "*": the own text
        {11006, 64, 1, "Own 11006", 1, "Own 11006"},  // empty: the own text
        {11007, 64, 1, "Own 11007", 1, "Own 11007"},
        {11008, 64, 1, "Own 11008", 1, "Own 11008"},  // missing from the bundle
        {11020, 64, 0, "*own star", 0, "*own star"},  // both starred: found, but no text
        {11099, 64, 0, "", 0, ""},                    // nowhere
        {11021, 5, 1, "Long", 0, ""},                 // cut to the buffer
    };
    for (const Case& c : cases) {
        // Filling with 'x' makes EXPECT_STREQ fail unless LoadString writes its own terminator.
        std::vector<char> buffer(size_t(c.size), 'x');
        EXPECT_EQ(with.LoadString(c.id, buffer.data(), c.size), c.answer) << c.id;
        EXPECT_STREQ(buffer.data(), c.text) << c.id;
        std::fill(buffer.begin(), buffer.end(), 'x');
        EXPECT_EQ(without.LoadString(c.id, buffer.data(), c.size), c.ownAnswer) << c.id;
        EXPECT_STREQ(buffer.data(), c.ownText) << c.id;
    }
    // A zero size writes nothing at all, not even a terminator, and answers 0.
    char none[1] = {'x'};
    EXPECT_EQ(with.LoadString(11004, none, 0), 0);
    EXPECT_EQ(none[0], 'x');
}

TEST_F(ResourcesTest, CursorsComeFromTheBundleElseFromTheOwnResources) {
    CResourceDll with, without;
    ASSERT_EQ(with.Load(program_.path()), 1);
    with.SetOwnResources(own_);
    without.SetOwnResources(own_);
    // 11002 exists only in the bundle, 12000 only in the own table, and 12001 nowhere.
    EXPECT_NE(with.LoadCursor(11002), nullptr);
    EXPECT_EQ(without.LoadCursor(11002), nullptr);
    EXPECT_NE(with.LoadCursor(12000), nullptr);
    EXPECT_NE(without.LoadCursor(12000), nullptr);
    EXPECT_EQ(with.LoadCursor(12001), nullptr);
    // After Free the bundle is gone, so its cursor 11002 is no longer found.
    with.Free();
    EXPECT_EQ(with.library(), nullptr);
    EXPECT_EQ(with.LoadCursor(11002), nullptr);
}

// Writes each toolbar click as the tab's prefix plus the button number, so one page can serve both
// tabs.
class ToolbarPage : public CMgrInterface {
public:
    int ClickTJMToolbar(int b) override {
        calls.push_back("tjm " + std::to_string(b));
        return 1;
    }
    int ClickTPSToolbar(int b) override {
        calls.push_back("tps " + std::to_string(b));
        return 1;
    }
    std::vector<std::string> calls;
};

TEST(MgrTabs, ButtonsGoToTheirTabsToolbarByNameInAnyCase) {
    struct Case {
        const char* name;
        std::vector<std::string> model;
        std::vector<std::string> script;
    };
    // Both tabs map the same names to the same button numbers, 0, 1 and 2, in any case. Near
    // misses such as "editor", a "#"-led name and an empty name call nothing.
    const Case cases[] = {
        {"launch", {"tjm 0"}, {"tps 0"}}, {"LAUNCH", {"tjm 0"}, {"tps 0"}}, {"Create", {"tjm 1"}, {"tps 1"}},
        {"edit", {"tjm 2"}, {"tps 2"}},   {"Edit", {"tjm 2"}, {"tps 2"}},   {"editor", {}, {}},
        {"#pal", {}, {}},                 {"", {}, {}},
    };
    for (const Case& c : cases) {
        ToolbarPage page;
        CMgrTjmTabCnt models;
        CMgrTpsTabCnt scripts;
        models.SetInterface(&page);
        scripts.SetInterface(&page);
        // The index passed is 0 each time; only the name decides the button.
        models.ChildClick(0, c.name);
        EXPECT_EQ(page.calls, c.model) << c.name;
        page.calls.clear();
        scripts.ChildClick(0, c.name);
        EXPECT_EQ(page.calls, c.script) << c.name;
    }
}

}  // namespace
