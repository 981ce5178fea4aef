/*
 * Tests the card data lookups against real folders made in private temporary directories. The
 * cases cover the ordered design search, the completeness checks, the music and effect lists with
 * their skipped lines, the plain-name and image-type rules, and resolving a chosen card. The music
 * and effect cases rely on the tunes and effects that MakeProgramFolder lays out.
 */
#include "CardFixture.h"

#include "modules/card/settings/CardChoice.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/EffectList.h"
#include "modules/card/settings/FileSearch.h"
#include "modules/card/settings/MusicList.h"

#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace card::settings;
using namespace cardtest;

TEST(CardData, FirstFileInNameOrderCaseIgnored) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cardsearch-"));
    const std::string root = dir.path();
    // As the expectations show, the fourth argument of MakeCard leaves that file out: "broken"
    // lacks _stop_o.jpg and "nor" lacks _s.jpg, so only b/zeta and B2/alpha are complete.
    MakeCard(root, "b", "zeta");
    MakeCard(root, "B2", "alpha");
    MakeCard(root, "A", "broken", "_stop_o.jpg");
    MakeCard(root, "a2", "nor", "_s.jpg");
    Put(root + "/card/C.CNT", "x");
    // With no check the search takes A/broken.cnt: folder A sorts first and is searched completely
    // before the later entries, among them C.CNT.
    EXPECT_EQ(FindFirstFileOfType(root + "/card", "cnt", FileCheck::None), root + "/card/A/broken.cnt");
    // With the card check, A and a2 are passed over as incomplete, and b sorts before B2.
    EXPECT_EQ(FindFirstFileOfType(root + "/card", ".cnt", FileCheck::Card), root + "/card/b/zeta.cnt");
    // A trailing slash and an upper-case extension give the same hit.
    EXPECT_EQ(FindFirstFileOfType(root + "/card/", "CNT", FileCheck::Card), root + "/card/b/zeta.cnt");
    EXPECT_EQ(FindFirstFileOfType(root + "/card", "tjm", FileCheck::None), "");
    EXPECT_EQ(FindFirstFileOfType(root + "/nothing", "cnt", FileCheck::None), "");
    ::unlink((root + "/loading.gif").c_str());
    // Once the loading picture two levels above every card is removed, no card counts as complete.
    EXPECT_EQ(FindFirstFileOfType(root + "/card", "cnt", FileCheck::Card), "");
}

// The files beside a design count as the folder has them: in any case, through a link to a
// file, but not as a folder; a design that is itself a link is not taken.
TEST(CardData, FramesAreCompleteByTheFilesBesideThem) {
    const char* const kFrame[] = {"f1.cnt", "f1.ini", "f1.jpg", "f1_m.jpg", "f1_r.jpg", "f1_s.jpg"};
    const struct {
        const char* what;
        const char* renamedFrom;  // one file of the frame given another name or kind
        const char* renamedTo;    // "dir": a folder instead; "link": a link to the file kept elsewhere
        bool found;       // by the search
        bool filesBeside;  // the design's other files are all there
    } cases[] = {
        {"all present", nullptr, nullptr, true, true},
        {"a picture in capitals", "f1_m.jpg", "F1_M.JPG", true, true},
        {"the ini in mixed case", "f1.ini", "F1.Ini", true, true},
        {"a picture that is a folder", "f1_s.jpg", "dir", false, false},
        {"a picture through a link", "f1_r.jpg", "link", true, true},
        {"the layout through a link", "f1.cnt", "link", false, true},
        {"a picture missing", "f1_r.jpg", "", false, false},
    };
    // Each case gets a fresh folder, so one change never affects another case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::io::PrivateTempDir dir;
        ASSERT_TRUE(dir.Create("framesearch-"));
        const std::string folder = dir.path() + "/frame/classic/";
        for (const char* name : kFrame) Put(folder + name, name);
        if (c.renamedFrom) {
            const std::string from = folder + c.renamedFrom, to = c.renamedTo;
            if (to == "dir") {
                ::unlink(from.c_str());
                ::mkdir(from.c_str(), 0700);
            } else if (to == "link") {
                Put(dir.path() + "/kept", "kept");
                ::unlink(from.c_str());
                ASSERT_EQ(::symlink((dir.path() + "/kept").c_str(), from.c_str()), 0);
            } else if (to.empty()) {
                ::unlink(from.c_str());
            } else {
                ::rename(from.c_str(), (folder + to).c_str());
            }
        }
        // The search does not take a layout that is itself a link, yet IsCompleteFrame still finds
        // the other files complete because it never checks the layout.
        EXPECT_EQ(FindFirstFileOfType(dir.path() + "/frame", "cnt", FileCheck::Frame),
                  c.found ? folder + "f1.cnt" : "");
        EXPECT_EQ(IsCompleteFrame(folder + "f1.cnt"), c.filesBeside);
    }
}

TEST(CardData, MusicListSkipsMissingTunesInStep) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cardmusic-"));
    MakeProgramFolder(dir.path());
    const std::string music = dir.path() + "/music";
    Put(dir.path() + "/outside.mid", "MThd");
    // Each case deletes at most one tune, loads the list and puts the tune back. `lines` counts
    // the kept entries, both ends included.
    const struct {
        const char* name;
        const char* deleted;
        std::string current;
        size_t lines, selection;
        std::string path;
    } cases[] = {
        {"chosen tune", nullptr, "TUNE2.mid", 4, 2, music + "/tune2.mid"},
        {"none", nullptr, "None", 4, 0, "None"},
        {"deleted current tune", "tune2.mid", "tune2.mid", 3, 0, "None"},
        {"gap before the choice", "tune1.mid", "tune2.mid", 3, 1, music + "/tune2.mid"},
        {"a file elsewhere", nullptr, dir.path() + "/outside.mid", 4, 3, dir.path() + "/outside.mid"},
        {"climbing name", nullptr, "../../x.mid", 4, 0, "None"},
    };
    for (const auto& c : cases) {
        if (c.deleted) ::unlink((music + "/" + c.deleted).c_str());
        // In "gap before the choice" tune1 is skipped, so tune2 moves from index 2 to 1 and stays
        // selected.
        const MusicList list = MusicList::Load(music, c.current);
        EXPECT_EQ(list.entries.size(), c.lines) << c.name;
        EXPECT_EQ(list.selection, c.selection) << c.name;
        EXPECT_EQ(list.musicPath, c.path) << c.name;
        EXPECT_EQ(list.resetToNone, c.selection == 0) << c.name;
        // A middle selection must name the current file, case ignored.
        if (c.selection > 0 && c.selection + 1 < list.entries.size()) {
            EXPECT_TRUE(platform::io::EqualsNoCase(list.entries[c.selection].file, c.current)) << c.name;
        }
        if (c.deleted) Put(music + "/" + c.deleted, "MThd");
    }
    // A tune named outside the folder is never listed.
    Put(music + "/Music.ini", "[Main]\r\nMusicCount=3\r\nMusic0=\"None||None\"\r\nMusic1=\"Up||../../outside.mid\"\r\n"
                              "Music2=\"Others||Others\"\r\n");
    // The middle line names a file outside the folder, so only the two ends are kept.
    EXPECT_EQ(MusicList::Load(music, "../../outside.mid").entries.size(), 2u);
    // Without Music.ini the list is "None" and "Others", and the file is made.
    ::unlink((music + "/Music.ini").c_str());
    const MusicList fresh = MusicList::Load(music, "tune1.mid");
    ASSERT_EQ(fresh.entries.size(), 2u);
    EXPECT_EQ(fresh.entries[1].title, "Others");
    // The file that was made is exactly the template.
    EXPECT_EQ(Get(music + "/Music.ini"), MusicIniTemplate());
}

TEST(CardData, EffectListSkipsMissingScriptsInStep) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cardeffect-"));
    MakeProgramFolder(dir.path());
    const std::string effect = dir.path() + "/effect";
    // "RAIN.js" selects the rain effect although the case differs; its record sits at index 2,
    // after the snow effect.
    const EffectList all = EffectList::Load(effect, "RAIN.js");
    ASSERT_EQ(all.records.size(), 3u);
    EXPECT_EQ(all.selection, 2u);
    EXPECT_EQ(all.records[2].name, "Rain");
    EXPECT_EQ(all.records[2].pictures, "drop1.gif||drop2.gif");
    EXPECT_EQ(all.records[2].scriptPath, effect + "/rain.js");
    EXPECT_EQ(all.records[0].scriptPath, "");

    ::unlink((effect + "/snow.js").c_str());
    // Without snow.js its section is skipped and rain moves to index 1, still selected and not
    // reset.
    const EffectList gap = EffectList::Load(effect, "rain.js");
    ASSERT_EQ(gap.records.size(), 2u);
    EXPECT_EQ(gap.selection, 1u);
    EXPECT_EQ(gap.records[gap.selection].name, "Rain");
    EXPECT_FALSE(gap.resetToNone);

    // Names that leave the folder are not listed.
    Put(dir.path() + "/b.js", "<script></script>");
    Put(effect + "/a/b.js", "<script></script>");
    Put(effect + "/Effect.ini", "[Main]\r\nEffectCount=4\r\n[Effect1]\r\nJSName=\"a/b.js\"\r\n[Effect2]\r\n"
                                "JSName=\"..\\b.js\"\r\n[Effect3]\r\nJSName=\"rain.js\"\r\nEffectPic=\"../x.gif\"\r\n");
    // All three sections are dropped: a script in a sub-folder, a climbing script, and a climbing
    // picture. Nothing kept matches "a/b.js", so the effect is to be cleared.
    const EffectList bad = EffectList::Load(effect, "a/b.js");
    EXPECT_EQ(bad.records.size(), 1u);
    EXPECT_EQ(bad.selection, 0u);
    EXPECT_TRUE(bad.resetToNone);
}

TEST(CardData, NamesStayInTheirFolder) {
    const struct {
        const char* name;
        bool plain;
    } names[] = {{"x.mid", true}, {"../../x.mid", false}, {"a/b.js", false}, {"..\\x.cnt", false},
                 {"..", false},   {".", false},            {"", false},       {"a..b.cnt", true}};
    // Dots inside a name, as in "a..b.cnt", still make a plain name.
    for (const auto& n : names) EXPECT_EQ(IsPlainName(n.name), n.plain) << n.name;
    const struct {
        const char* type;
        bool ok;
    } types[] = {{".jpg", true}, {".JPEG", true}, {"/../x", false}, {"jpg", false}, {".", false},
                 {".abcdefgh", true}, {".abcdefghi", false}, {".j-g", false}};
    // The cases accept a dot with eight letters but not nine, and refuse a dash or a missing dot.
    for (const auto& t : types) EXPECT_EQ(IsImageType(t.type), t.ok) << t.type;
    // The stored form is the last folder and the file joined by a backslash; a bare name gives an
    // empty string.
    EXPECT_EQ(StoredName("/data/card/cat1/sunny.cnt"), "cat1\\sunny.cnt");
    EXPECT_EQ(StoredName("sunny.cnt"), "");
}

TEST(CardData, ChosenCardTouchesNothingOutsideItsFolders) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cardchoice-"));
    const std::string root = dir.path() + "/program";
    MakeProgramFolder(root);
    // What a climbing name would reach.
    Put(dir.path() + "/x.mid", "outside");
    // Decoy files sit where climbing or sub-folder names would land, so a resolution that left its
    // folders would find them.
    Put(root + "/x.mid", "outside");
    Put(root + "/card/x.cnt", "outside");
    Put(root + "/card/cat1/a/b.js", "outside");
    Put(root + "/music/a/b.js", "outside");
    Put(root + "/effect/a/b.js", "outside");
    CardFolders folders{root};
    const std::string cat = root + "/card/cat1/";
    // A bad tune or effect name only clears that choice and the card is still accepted. A bad
    // layout, template or card folder refuses the whole choice.
    const struct {
        const char* name;
        CardChoice choice;
        bool ok;
        std::string music, effect, imageType;
    } cases[] = {
        {"plain", {cat, "sunny.cnt", ".jpg", "sunny.htm", "tune2.mid", "rain.js"}, true, root + "/music/tune2.mid",
         "rain.js", ".jpg"},
        {"backslashes", {root + "\\card\\cat1\\", "sunny.cnt", ".JPEG", "sunny.htm", "", ""}, true, "None", "", ".JPEG"},
        {"climbing tune", {cat, "sunny.cnt", ".jpg", "sunny.htm", "../../x.mid", "a/b.js"}, true, "None", "", ".jpg"},
        {"climbing image type", {cat, "sunny.cnt", "/../x", "sunny.htm", "..\\x.mid", "..\\rain.js"}, true, "None", "",
         ".jpg"},
        {"climbing layout", {cat, "..\\x.cnt", ".jpg", "sunny.htm", "", ""}, false, "None", "", ".jpg"},
        {"layout in a sub-folder", {cat, "a/b.js", ".jpg", "sunny.htm", "", ""}, false, "None", "", ".jpg"},
        {"climbing template", {cat, "sunny.cnt", ".jpg", "../sunny.htm", "", ""}, false, "None", "", ".jpg"},
        {"card folder outside", {root + "/card/cat1/../../", "x.mid", ".jpg", "x.mid", "", ""}, false, "None", "", ".jpg"},
        {"the cards' folder itself", {root + "/card/", "x.cnt", ".jpg", "x.cnt", "", ""}, false, "None", "", ".jpg"},
    };
    // A refused choice is expected to leave the result at None, an empty effect, ".jpg" and no
    // layout.
    for (const auto& c : cases) {
        ResolvedCard r;
        EXPECT_EQ(ResolveCardChoice(folders, c.choice, r), c.ok) << c.name;
        EXPECT_EQ(r.musicPath, c.ok ? c.music : "None") << c.name;
        EXPECT_EQ(r.effect, c.ok ? c.effect : "") << c.name;
        EXPECT_EQ(r.imageType, c.ok ? c.imageType : ".jpg") << c.name;
        if (c.ok) {
            EXPECT_EQ(r.contentPath, cat + "sunny.cnt") << c.name;
            EXPECT_EQ(r.templatePath, cat + "sunny.htm") << c.name;
        } else {
            EXPECT_EQ(r.contentPath, "") << c.name;
        }
    }
}
