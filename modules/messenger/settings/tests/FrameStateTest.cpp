/*
 * Tests LoadFrameState, which picks the frame, model and script a page starts with, repairs the
 * settings file where stored values no longer name usable files, and reports how available a frame
 * is. The tests rely on the program folder that frametest::MakeProgramFolder builds: frames f1 and
 * f2 in frame/classic, models a and b in tjm/people, and scripts a and b in tps/hello. A test may
 * seed the settings file with kGoodFile, then change or remove files, load, and check both the
 * returned settings and the keys left in the file. Other tests write settings back with
 * WriteFrameSettings and load them again, cover the handed-over mode, and check the shipped data
 * found through QV_STAGED_DATA.
 */
#include "FrameFixture.h"

#include "modules/card/settings/tests/CardFixture.h"
#include "modules/messenger/settings/FrameInfo.h"
#include "modules/messenger/settings/FrameState.h"
#include "modules/messenger/settings/PlayerSetup.h"

#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace messenger::settings;
using cardtest::Get;
using cardtest::Put;

namespace {

// A program folder in a fresh temporary folder, with the settings file path beside it;
// folders.programFolder points at it, and there are no user albums unless a test sets them.
struct ProgramFolder {
    platform::io::PrivateTempDir dir;
    card::settings::CardFolders folders;
    std::string settings;
    ProgramFolder() {
        EXPECT_TRUE(dir.Create("framestate-"));
        frametest::MakeProgramFolder(dir.path());
        folders.programFolder = dir.path();
        settings = dir.file("DefaultFrameTemp.ini");
    }
    // Reads one [Main] key straight from the file and answers "(none)" when it is absent, so a key
    // never written can be told from an empty one.
    std::string Key(const char* key) const { return platform::io::ProfileGetString(settings, "Main", key, "(none)"); }
    // handedOver defaults to false; the load sets ok.
    FrameState Load(bool& ok, bool handedOver = false) const { return LoadFrameState(folders, settings, handedOver, ok); }
};

// Names frame f2, model b and script b with a few non-default values; it is valid for the folder
// MakeProgramFolder builds, so a load must leave it as it is.
const char* kGoodFile =
    "[Main]\r\nFrameName=\"f2\"\r\nTjmFile=\"people\\b.tjm\"\r\nTpsFile=\"hello\\b.tps\"\r\ncontent=\"classic\\f2.cnt\"\r\n"
    "image=.jpg\r\nrgn=\"classic\\f2.rgn\"\r\nmask=\"classic\\f2_m.jpg\"\r\nfontsize=200\r\nFormat=3\r\nFPScale=1.50\r\n";

}  // namespace

// With no settings file, the load takes the first frame (f1), model (a) and script (a) and writes
// their keys in album-relative form. Font and format stay at the page's defaults and are not
// written, so fontsize reads "(none)".
TEST(FrameState, MissingFileIsMadeFromTheFirstFrameModelAndScript) {
    ProgramFolder p;
    // ok starts false, so the assertion shows that the load set it.
    bool ok = false;
    const FrameState st = p.Load(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(st.availability, FrameAvailability::Ready);
    const FrameSettings& s = st.settings;
    EXPECT_EQ(s.layoutPath, p.dir.file("frame/classic/f1.cnt"));
    EXPECT_EQ(s.regionPath, p.dir.file("frame/classic/f1.rgn"));
    EXPECT_EQ(s.maskPath, p.dir.file("frame/classic/f1_m.jpg"));
    EXPECT_EQ(s.modelPath, p.dir.file("tjm/people/a.tjm"));
    EXPECT_EQ(s.scriptPath, p.dir.file("tps/hello/a.tps"));
    EXPECT_EQ(s.frameName, "f1");
    // The frame's own font is not what the page starts with.
    EXPECT_EQ(s.fontSize, 160);
    EXPECT_EQ(s.background, 0);
    EXPECT_EQ(s.foreground, 65536);
    EXPECT_EQ(s.fontName, "Arial");
    EXPECT_EQ(s.format, 4);
    EXPECT_EQ(p.Key("content"), "classic\\f1.cnt");
    EXPECT_EQ(p.Key("rgn"), "classic\\f1.rgn");
    EXPECT_EQ(p.Key("mask"), "classic\\f1_m.jpg");
    EXPECT_EQ(p.Key("FrameName"), "f1");
    EXPECT_EQ(p.Key("TjmFile"), "people\\a.tjm");
    EXPECT_EQ(p.Key("TpsFile"), "hello\\a.tps");
    EXPECT_EQ(p.Key("fontsize"), "(none)");
}

TEST(FrameState, StoredValuesAreKept) {
    ProgramFolder p;
    Put(p.settings, kGoodFile);
    bool ok = false;
    const FrameState st = p.Load(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(st.settings.layoutPath, p.dir.file("frame/classic/f2.cnt"));
    EXPECT_EQ(st.settings.modelPath, p.dir.file("tjm/people/b.tjm"));
    EXPECT_EQ(st.settings.scriptPath, p.dir.file("tps/hello/b.tps"));
    EXPECT_EQ(st.settings.frameName, "f2");
    EXPECT_EQ(st.settings.fontSize, 200);
    EXPECT_EQ(st.settings.format, 3);
    EXPECT_FLOAT_EQ(st.settings.edit.scale, 1.5f);
    EXPECT_EQ(Get(p.settings), kGoodFile);  // nothing repaired, nothing written
    // The player's setup is built from the loaded settings: content from layoutPath, mask from
    // maskPath, and the font values as loaded.
    const frameplayer::STILLPLAYERINFO setup = PlayerSetupOf(st.settings);
    EXPECT_EQ(setup.content, st.settings.layoutPath);
    EXPECT_EQ(setup.mask, st.settings.maskPath);
    EXPECT_EQ(setup.fontSize, 200);
    EXPECT_EQ(setup.foreground, 65536);
}

// Stored frame values that name nothing, name something outside the frames' folder or put
// the window shape or mask in another folder than the layout: the first frame takes over.
TEST(FrameState, BadStoredFrameValuesAreRepaired) {
    // Each case spoils one key of kGoodFile with a missing file, a path climbing out of the
    // frames' folder, an empty value, or a region or mask not beside the layout.
    // frame/other/f2_m.jpg exists, so the "other" mask case is refused for its folder and not
    // because the file is missing.
    const std::pair<const char*, const char*> cases[] = {
        {"content", "\"classic\\gone.cnt\""},
        {"content", "\"..\\..\\classic\\f2.cnt\""},
        {"content", "\"classic/../classic\\f2.cnt\""},
        {"content", "\"/etc\\passwd\""},
        {"content", "\"\""},
        {"rgn", "\"classic\\gone.rgn\""},
        {"rgn", "\"..\\f2.rgn\""},
        {"mask", "\"classic\\f2_x.jpg\""},
        {"mask", "\"other\\f2_m.jpg\""},
    };
    for (const auto& [key, value] : cases) {
        ProgramFolder p;
        Put(p.dir.file("frame/other/f2_m.jpg"), "a mask elsewhere");
        Put(p.settings, kGoodFile);
        platform::io::ProfileWriteString(p.settings, "Main", key, value);
        bool ok = false;
        const FrameState st = p.Load(ok);
        ASSERT_TRUE(ok) << key << "=" << value;
        // The whole frame gives way to f1, not only the bad key: layout, mask and name change
        // together, and the file is rewritten to match.
        EXPECT_EQ(st.settings.layoutPath, p.dir.file("frame/classic/f1.cnt")) << key << "=" << value;
        EXPECT_EQ(st.settings.maskPath, p.dir.file("frame/classic/f1_m.jpg")) << key << "=" << value;
        EXPECT_EQ(st.settings.frameName, "f1");
        EXPECT_EQ(p.Key("content"), "classic\\f1.cnt");
        EXPECT_EQ(p.Key("mask"), "classic\\f1_m.jpg");
        EXPECT_EQ(p.Key("TjmFile"), "people\\b.tjm");  // untouched
    }
}

// Removing the same kind of file from both f1 and f2 leaves no complete frame, so the load fails
// and reports NoFrame. The kinds each needed are .ini, .jpg, _m.jpg, _r.jpg and _s.jpg.
TEST(FrameState, NoCompleteFrameMeansNoFrame) {
    for (const char* skip : {".ini", ".jpg", "_m.jpg", "_r.jpg", "_s.jpg"}) {
        ProgramFolder p;
        std::remove(p.dir.file("frame/classic/f1" + std::string(skip)).c_str());
        std::remove(p.dir.file("frame/classic/f2" + std::string(skip)).c_str());
        // ok starts true, so the check shows that the load cleared it.
        bool ok = true;
        const FrameState st = p.Load(ok);
        EXPECT_FALSE(ok) << skip;
        EXPECT_EQ(st.availability, FrameAvailability::NoFrame) << skip;
    }
    // A frame without its window shape is still a frame: the player builds the shape.
    ProgramFolder p;
    std::remove(p.dir.file("frame/classic/f1.rgn").c_str());
    bool ok = false;
    const FrameState st = p.Load(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(st.settings.layoutPath, p.dir.file("frame/classic/f1.cnt"));
    // The region path still names f1.rgn even though that file is gone.
    EXPECT_EQ(st.settings.regionPath, p.dir.file("frame/classic/f1.rgn"));
}

// A stored model or script that was deleted gives way to the first one found, a, and the file is
// rewritten to it. With both of a kind gone, the load still succeeds but reports NoModel or
// NoScript and leaves the stored key as it was.
TEST(FrameState, DeletedModelAndScriptGiveWayToTheFirstFound) {
    struct Case {
        const char* remove;  // files removed from the program folder
        const char* remove2;
        FrameAvailability availability;
        const char* tjmKey;
        const char* tpsKey;
    } cases[] = {
        {"tjm/people/b.tjm", nullptr, FrameAvailability::Ready, "people\\a.tjm", "hello\\b.tps"},
        {"tps/hello/b.tps", nullptr, FrameAvailability::Ready, "people\\b.tjm", "hello\\a.tps"},
        {"tjm/people/a.tjm", "tjm/people/b.tjm", FrameAvailability::NoModel, "people\\b.tjm", "hello\\b.tps"},
        {"tps/hello/a.tps", "tps/hello/b.tps", FrameAvailability::NoScript, "people\\b.tjm", "hello\\b.tps"},
    };
    for (const Case& c : cases) {
        ProgramFolder p;
        Put(p.settings, kGoodFile);
        std::remove(p.dir.file(c.remove).c_str());
        if (c.remove2) std::remove(p.dir.file(c.remove2).c_str());
        bool ok = false;
        const FrameState st = p.Load(ok);
        EXPECT_TRUE(ok) << c.remove;
        EXPECT_EQ(st.availability, c.availability) << c.remove;
        EXPECT_EQ(p.Key("TjmFile"), c.tjmKey) << c.remove;
        EXPECT_EQ(p.Key("TpsFile"), c.tpsKey) << c.remove;
    }
}

// In handed-over mode the stored TjmFile is not checked against the folder even though its model
// is gone. modelPath stays empty, and neither TjmFile nor TpsFile is written.
TEST(FrameState, HandedOverModelAndScriptAreNeitherSoughtNorWritten) {
    ProgramFolder p;
    Put(p.settings, "[Main]\r\nTjmFile=\"people\\gone.tjm\"\r\n");
    bool ok = false;
    const FrameState st = p.Load(ok, true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(st.availability, FrameAvailability::Ready);
    EXPECT_EQ(st.settings.modelPath, "");
    EXPECT_EQ(p.Key("TjmFile"), "people\\gone.tjm");
    EXPECT_EQ(p.Key("TpsFile"), "(none)");
}

// Settings changed after a first load and written with WriteFrameSettings come back the same from
// a second load; frame f2 is used so that a fall-back to f1 would show.
TEST(FrameState, SavedSettingsReadBackTheSame) {
    ProgramFolder p;
    bool ok = false;
    FrameState st = p.Load(ok);
    ASSERT_TRUE(ok);
    FrameSettings s = st.settings;
    s.layoutPath = p.dir.file("frame/classic/f2.cnt");
    s.regionPath = p.dir.file("frame/classic/f2.rgn");
    s.maskPath = p.dir.file("frame/classic/f2_m.jpg");
    s.frameName = "f2";
    s.fontSize = 222;
    s.format = 1;
    s.edit = {1.25f, 2.5f, -45.0f, 0.75f};
    ASSERT_EQ(WriteFrameSettings(p.settings, s, p.folders), 0);
    const FrameState back = p.Load(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.settings.layoutPath, s.layoutPath);
    EXPECT_EQ(back.settings.regionPath, s.regionPath);
    EXPECT_EQ(back.settings.maskPath, s.maskPath);
    EXPECT_EQ(back.settings.modelPath, s.modelPath);
    EXPECT_EQ(back.settings.fontSize, 222);
    EXPECT_EQ(back.settings.format, 1);
    EXPECT_FLOAT_EQ(back.settings.edit.rotate, -45.0f);
    EXPECT_FLOAT_EQ(back.settings.edit.scale, 0.75f);
}

// "Keep settings" stores a model or script so that the next entry finds it again: inside an
// album by its path there (the user's album first, as it is read), from anywhere else by its
// full path; one deleted since gives way to the first of the program folder's album.
TEST(FrameState, KeptModelsAndScriptsAreFoundAgain) {
    // Inside an album, whether the program's or the user's, the stored key is the path below the
    // album with backslashes: "/user/tjm/mine/me.tjm" is stored as "mine\me.tjm". Anywhere else
    // the full path is stored.
    const struct {
        const char* name;
        std::string model, script;              // below the program folder
        std::string storedModel, storedScript;  // empty: the full path
        bool removed;                           // the files are gone before the next entry
    } cases[] = {
        {"in the albums", "/tjm/people/a.tjm", "/tps/hello/a.tps", "people\\a.tjm", "hello\\a.tps", false},
        {"deeper in the albums", "/tjm/people/own/me.tjm", "/tps/hello/own/hi.tps", "people\\own\\me.tjm",
         "hello\\own\\hi.tps", false},
        {"in the user's albums", "/user/tjm/mine/me.tjm", "/user/tps/mine/hi.tps", "mine\\me.tjm", "mine\\hi.tps", false},
        {"in the documents", "/Documents/me.tjm", "/Documents/hi.tps", "", "", false},
        {"a folder with blanks and accents", "/My Files/\xC3\x89mile.tjm", "/My Files/\xC3\x89mile.tps", "", "", false},
        {"in the documents, then deleted", "/Documents/me.tjm", "/Documents/hi.tps", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        // The user's albums are set before any load, so both loads and the write can use them.
        p.folders.userModels = p.dir.path() + "/user/tjm";
        p.folders.userScripts = p.dir.path() + "/user/tps";
        bool ok = false;
        FrameState st = p.Load(ok);
        ASSERT_TRUE(ok);
        const std::string model = p.dir.path() + c.model, script = p.dir.path() + c.script;
        // The files must exist for the second load to find them.
        Put(model, "own model");
        Put(script, "own script");
        FrameSettings s = st.settings;
        s.modelPath = model;
        s.scriptPath = script;
        ASSERT_EQ(WriteFrameSettings(p.settings, s, p.folders), 0);
        EXPECT_EQ(p.Key("TjmFile"), c.storedModel.empty() ? model : c.storedModel);
        EXPECT_EQ(p.Key("TpsFile"), c.storedScript.empty() ? script : c.storedScript);
        // Deleting them after the write leaves stored keys that name files which are gone, and the
        // next load must repair them.
        if (c.removed) {
            std::remove(model.c_str());
            std::remove(script.c_str());
        }
        const FrameState back = p.Load(ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back.availability, FrameAvailability::Ready);
        // A deleted model gives way to the first of the program folder's album, tjm/people/a.tjm;
        // a model still present comes back by the full path written.
        EXPECT_EQ(back.settings.modelPath, c.removed ? p.dir.file("tjm/people/a.tjm") : model);
        EXPECT_EQ(back.settings.scriptPath, c.removed ? p.dir.file("tps/hello/a.tps") : script);
        if (c.removed) {
            // The repair is written back, replacing the full paths stored before.
            EXPECT_EQ(p.Key("TjmFile"), "people\\a.tjm");
            EXPECT_EQ(p.Key("TpsFile"), "hello\\a.tps");
        }
    }
}

// The frames, models and scripts the program ships are found by a first start.
TEST(FrameState, ShippedFramesModelsAndScripts) {
    // Runs only when QV_STAGED_DATA names a folder of shipped data; the settings file sits in a
    // separate temporary folder, so the keys the load writes do not land in that data.
    const char* staged = std::getenv("QV_STAGED_DATA");
    if (!staged) GTEST_SKIP() << "QV_STAGED_DATA is not set";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("frameshipped-"));
    card::settings::CardFolders folders{staged};
    const std::string settings = dir.file("DefaultFrameTemp.ini");
    bool ok = false;
    const FrameState st = LoadFrameState(folders, settings, false, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(st.availability, FrameAvailability::Ready);
    const std::string classic = std::string(staged) + "/frame/classic/";
    EXPECT_EQ(st.settings.layoutPath, classic + "f1.cnt");
    EXPECT_EQ(st.settings.regionPath, classic + "f1.rgn");
    EXPECT_EQ(st.settings.maskPath, classic + "f1_m.jpg");
    // Model and script are only checked to have been found, since which ones come first depends on
    // the shipped data.
    EXPECT_FALSE(st.settings.modelPath.empty());
    EXPECT_FALSE(st.settings.scriptPath.empty());
    FrameInfo info;
    ASSERT_TRUE(GetFrameInfo(classic + "f1.ini", info));
    EXPECT_EQ(info.name, "Golden oval");
    EXPECT_EQ(info.content, "f1.cnt");
    EXPECT_EQ(info.region, "f1.rgn");
    EXPECT_EQ(info.mask, "f1_m.jpg");
    EXPECT_EQ(info.face, "DejaVu Sans");
    EXPECT_EQ(info.size, 140);
    EXPECT_EQ(info.foreground, 3355443);
}
