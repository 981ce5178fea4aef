/*
 * Tests of the card settings file and of loading the card state from it. Each case runs in a fresh
 * temporary program folder built by MakeProgramFolder. The tests cover the template written for a
 * new file, round trips through ReadCardSettings and WriteCardSettings, and setting aside a file
 * too large to update. They also check LoadCardState repairing stored paths or reporting missing
 * data, and WriteCardPaths stopping at the first path it cannot store. Stored paths use
 * backslashes and are relative to the card, model or script album, as in "cat1\sunny.cnt".
 */
#include "CardFixture.h"

#include "modules/card/settings/CardSettingsFile.h"
#include "modules/card/settings/CardState.h"

#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace card::settings;
using namespace cardtest;

namespace {

// Each test case builds its own ProgramFolder, so no case sees files left by another. settings
// names DefaultCardTemp.ini inside the folder, but the file is not created here.
struct ProgramFolder {
    platform::io::PrivateTempDir dir;
    CardFolders folders;
    std::string settings;
    ProgramFolder() {
        EXPECT_TRUE(dir.Create("cardsettings-"));
        MakeProgramFolder(dir.path());
        // programFolder points the card, model and script lookups at the temporary folder, as the
        // expected paths below show.
        folders.programFolder = dir.path();
        settings = dir.file("DefaultCardTemp.ini");
    }
};

}  // namespace

TEST(CardSettings, NewFileHasTheTemplateBytes) {
    ProgramFolder p;
    ASSERT_TRUE(EnsureCardSettingsFile(p.settings));
    const std::string text = Get(p.settings);
    // The whole file must equal the template byte for byte. The checks after it pin down the
    // format: quoted values, TAB-indented keys, no blank lines and CRLF-only line ends.
    EXPECT_EQ(text, CardSettingsTemplate());
    EXPECT_NE(text.find("\r\n\tImageType=\".jpg\"\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    // Steps one past each LF it finds, so every LF in the text is checked for a CR just before it.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) EXPECT_EQ(text[at - 1], '\r');
    // Keys indented with TABs read as keys; empty texts read their defaults.
    const CardSettings s = ReadCardSettings(p.settings);
    EXPECT_EQ(s.imageType, ".jpg");
    EXPECT_EQ(s.musicFile, "None");
    EXPECT_EQ(s.texts[kReceiver], "Enter Receiver");
    EXPECT_EQ(s.texts[kMessage], "Enter Message");
    EXPECT_EQ(s.texts[kSender], "Enter your name");
    EXPECT_EQ(s.fonts[kSender], "Arial||12||0||0||0||0x000000");
    // An existing file is left as it is.
    Put(p.settings, "[Main]\r\nQVLoop=1\r\n");
    // A second call on a file that exists returns true without rewriting it, even though the file
    // lacks the template's keys.
    ASSERT_TRUE(EnsureCardSettingsFile(p.settings));
    EXPECT_EQ(Get(p.settings), "[Main]\r\nQVLoop=1\r\n");
}

// A settings file grown past what can be read (64 MB) is set aside (twice: two names) and
// the settings are saved in a new one, instead of every save failing.
TEST(CardSettings, ASettingsFileTooLargeToUpdateIsSetAsideAndSavingWorksAgain) {
    // 64 << 20 is 67,108,864 bytes; one byte more is the smallest size past the readable limit.
    constexpr uintmax_t kTooLarge = (uintmax_t(64) << 20) + 1;
    ProgramFolder p;
    // The second round finds ".too-large" already taken by the first round's file, so the
    // oversized file goes to ".too-large.1".
    for (const char* aside : {".too-large", ".too-large.1"}) {
        {
            // The stream is a temporary and closes at the end of this statement, before
            // resize_file extends the file with zero bytes.
            std::ofstream(p.settings, std::ios::binary) << "[Main]\r\nQVLoop=1\r\n";
        }
        std::filesystem::resize_file(p.settings, kTooLarge);
        CardSettings s = ReadCardSettings(p.settings);
        s.cardCnt = "cat1\\sunny.cnt";
        ASSERT_TRUE(WriteCardSettings(p.settings, s)) << aside;
        EXPECT_EQ(ReadCardSettings(p.settings).cardCnt, "cat1\\sunny.cnt") << aside;
        // The set-aside file keeps its full size, which shows it was moved aside rather than cut
        // down.
        EXPECT_EQ(std::filesystem::file_size(p.settings + aside), kTooLarge) << aside;
    }
}

TEST(CardSettings, TwoLineMessageRoundTrips) {
    ProgramFolder p;
    CardSettings s = ReadCardSettings(p.settings);
    s.cardCnt = "cat1\\sunny.cnt";
    // The CRLF inside the message must be stored as %r%n, so the value stays on one line of the
    // file.
    s.texts[kMessage] = "Happy day\r\nfrom us";
    s.fonts[kMessage] = "Sans||14||1||0||0||0x1a2b3c";
    s.loop = 1;
    ASSERT_TRUE(WriteCardSettings(p.settings, s));
    const std::string text = Get(p.settings);
    EXPECT_NE(text.find("ContentEditText=\"Happy day%r%nfrom us\"\r\n"), std::string::npos) << text;
    // Backslashes in the card path are written as they are, without escaping.
    EXPECT_NE(text.find("CardCnt=\"cat1\\sunny.cnt\"\r\n"), std::string::npos) << text;
    const CardSettings back = ReadCardSettings(p.settings);
    EXPECT_EQ(back.texts[kMessage], "Happy day\r\nfrom us");
    EXPECT_EQ(back.fonts[kMessage], s.fonts[kMessage]);
    EXPECT_EQ(back.loop, 1);
}

TEST(CardSettings, RepairsPointAtInstalledData) {
    // Every case must end Ready at the only installed card, cat1/sunny, whatever the settings file
    // held before.
    const struct {
        const char* name;
        std::string before;  // settings text; empty: no file
        // Passed as LoadCardState's third argument. When it is true, no model is chosen and
        // TjmFile is left empty.
        bool handedOver;
    } cases[] = {
        {"no settings file", "", false},
        {"deleted card", "[Main]\r\nCardCnt=\"gone\\old.cnt\"\r\nHtmlFile=\"gone\\old.htm\"\r\nTjmFile=\"people\\a.tjm\"\r\n", false},
        {"missing template", "[Main]\r\nCardCnt=\"cat1\\sunny.cnt\"\r\nHtmlFile=\"cat1\\nope.htm\"\r\n", false},
        {"climbing layout", "[Main]\r\nCardCnt=\"..\\x.cnt\"\r\nHtmlFile=\"..\\..\\x.htm\"\r\n", false},
        {"other separator", "[Main]\r\nCardCnt=\"cat1/SUNNY.cnt\"\r\nHtmlFile=\"cat1/sunny.htm\"\r\n", false},
        {"handed over", "", true},
    };
    for (const auto& c : cases) {
        ProgramFolder p;
        // This file sits where "..\x.cnt" leads from the card album (root/card). The climbing case
        // must neither pick it nor change it, which is checked at the end of each case.
        Put(p.dir.path() + "/x.cnt", "outside");
        // An empty text leaves the settings file absent, yet the checks below read the card paths
        // back from it, so loading wrote them.
        if (!c.before.empty()) Put(p.settings, c.before);
        const CardState st = LoadCardState(p.folders, p.settings, c.handedOver);
        EXPECT_EQ(st.availability, CardAvailability::Ready) << c.name;
        EXPECT_EQ(st.contentPath, p.dir.path() + "/card/cat1/sunny.cnt") << c.name;
        EXPECT_EQ(st.templatePath, p.dir.path() + "/card/cat1/sunny.htm") << c.name;
        const CardSettings s = ReadCardSettings(p.settings);
        // For the case with forward slashes and upper case, only the loaded paths are checked, not
        // the stored text.
        if (std::string(c.name) != "other separator") {
            EXPECT_EQ(s.cardCnt, "cat1\\sunny.cnt") << c.name;
            EXPECT_EQ(s.htmlFile, "cat1\\sunny.htm") << c.name;
        }
        // Text fields that the settings never set come back as the template defaults.
        EXPECT_EQ(st.texts[kReceiver], "Enter Receiver") << c.name;
        if (c.handedOver) {
            EXPECT_EQ(st.modelPath, "") << c.name;
            EXPECT_EQ(s.tjmFile, "") << c.name;
        } else {
            EXPECT_EQ(st.modelPath, p.dir.path() + "/tjm/people/a.tjm") << c.name;
            EXPECT_EQ(st.scriptPath, p.dir.path() + "/tps/hello/a.tps") << c.name;
            EXPECT_EQ(s.tjmFile, "people\\a.tjm") << c.name;
            EXPECT_EQ(s.tpsFile, "hello\\a.tps") << c.name;
        }
        EXPECT_EQ(Get(p.dir.path() + "/x.cnt"), "outside") << c.name;
    }
}

// Removing one file of the single installed card, or the shared loading picture, leaves no usable
// card, so NoCard is expected. A removed model or script gives its own result.
TEST(CardSettings, MissingDataIsReported) {
    const struct {
        const char* name;
        const char* remove;
        CardAvailability availability;
    } cases[] = {
        {"no card", "/card/cat1/sunny_r.jpg", CardAvailability::NoCard},
        {"no loading picture", "/loading.gif", CardAvailability::NoCard},
        {"no model", "/tjm/people/a.tjm", CardAvailability::NoModel},
        {"no script", "/tps/hello/a.tps", CardAvailability::NoScript},
    };
    for (const auto& c : cases) {
        ProgramFolder p;
        // ASSERT, so a case whose file was never made fails at once instead of testing nothing.
        ASSERT_EQ(::unlink((p.dir.path() + c.remove).c_str()), 0) << c.name;
        // No settings file exists here, and the third argument keeps its default.
        EXPECT_EQ(LoadCardState(p.folders, p.settings).availability, c.availability) << c.name;
    }
}

// A path without a folder stops the writing at its key; so does a name with a control
// character, which would smuggle keys into the file.
TEST(CardSettings, PathsWithoutAFolderStopTheWriting) {
    // WriteCardPaths stores CardCnt, HtmlFile, TjmFile and TpsFile in that order. Each case gives
    // the key expected to be stored last (nullptr when none is) and the expected return value.
    // That value is 0 when all four are stored; otherwise it is a code shared by the two model
    // cases and by the two layout cases.
    const struct {
        const char* name;
        const char *content, *templ, *model, *script;
        int message;
        const char* lastWritten;  // key whose value is the last one written
    } cases[] = {
        {"all", "/d/card/cat1/sunny.cnt", "/d/card/cat1/sunny.htm", "/d/tjm/people/a.tjm", "/d/tps/hello/a.tps", 0,
         "TpsFile"},
        {"layout", "sunny.cnt", "/d/card/cat1/sunny.htm", "/d/tjm/people/a.tjm", "/d/tps/hello/a.tps", 3079, nullptr},
        {"template", "/d/card/cat1/sunny.cnt", "sunny.htm", "/d/tjm/people/a.tjm", "/d/tps/hello/a.tps", 3076, "CardCnt"},
        {"model", "/d/card/cat1/sunny.cnt", "/d/card/cat1/sunny.htm", "", "/d/tps/hello/a.tps", 3077, "HtmlFile"},
        {"script", "/d/card/cat1/sunny.cnt", "/d/card/cat1/sunny.htm", "/d/tjm/people/a.tjm", "a.tps", 3078, "TjmFile"},
        {"model with a line break", "/d/card/cat1/sunny.cnt", "/d/card/cat1/sunny.htm",
         "/d/tjm/people/a\r\nQVLoop=1\r\n.tjm", "/d/tps/hello/a.tps", 3077, "HtmlFile"},
        {"layout with a tab", "/d/card/cat1/sun\tny.cnt", "/d/card/cat1/sunny.htm", "/d/tjm/people/a.tjm",
         "/d/tps/hello/a.tps", 3079, nullptr},
    };
    for (const auto& c : cases) {
        ProgramFolder p;
        // The template first gives every key an empty value, so a key the writing never reached
        // reads back empty.
        ASSERT_TRUE(EnsureCardSettingsFile(p.settings));
        // CardFolders("/d") names a folder that does not exist, yet the paths are still stored
        // relative to their albums with backslashes.
        EXPECT_EQ(WriteCardPaths(p.settings, CardFolders("/d"), c.content, c.templ, c.model, c.script), c.message)
            << c.name;
        const CardSettings s = ReadCardSettings(p.settings);
        const std::string written[4] = {s.cardCnt, s.htmlFile, s.tjmFile, s.tpsFile};
        const char* expected[4] = {"cat1\\sunny.cnt", "cat1\\sunny.htm", "people\\a.tjm", "hello\\a.tps"};
        const char* keys[4] = {"CardCnt", "HtmlFile", "TjmFile", "TpsFile"};
        // before stays true up to and including the key lastWritten and false after it. For the
        // "model" case, CardCnt and HtmlFile must hold their values while TjmFile and TpsFile must
        // be empty.
        bool before = c.lastWritten != nullptr;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(written[i], before ? expected[i] : "") << c.name << " " << keys[i];
            if (c.lastWritten && std::string(keys[i]) == c.lastWritten) before = false;
        }
    }
}

// "Keep settings" names the model and the script so that the next entry finds them again:
// those in the albums as "folder\file" below the album (at any depth), those from
// elsewhere (the user's documents, a file handed over) by their full path. A stored file
// that is gone gives way to the first of the album.
TEST(CardSettings, KeptModelsAndScriptsAreFoundAgain) {
    const struct {
        const char* name;
        std::string model, script;        // below the program folder
        std::string storedModel, storedScript;  // empty: the full path
        bool removed;                     // the files are gone before the next entry
    } cases[] = {
        {"in the albums", "/tjm/people/a.tjm", "/tps/hello/a.tps", "people\\a.tjm", "hello\\a.tps", false},
        {"deeper in the albums", "/tjm/people/own/me.tjm", "/tps/hello/own/hi.tps", "people\\own\\me.tjm",
         "hello\\own\\hi.tps", false},
        {"in the documents", "/Documents/me.tjm", "/Documents/hi.tps", "", "", false},
        {"a folder with blanks and accents", "/My Files/\xC3\x89mile.tjm", "/My Files/\xC3\x89mile.tps", "", "", false},
        {"in the documents, then deleted", "/Documents/me.tjm", "/Documents/hi.tps", "", "", true},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case name to every failure in this iteration, the ASSERTs
        // included.
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        const std::string model = p.dir.path() + c.model, script = p.dir.path() + c.script;
        // In the first case, Put overwrites the fixture's own a.tjm and a.tps; in the other cases
        // it creates the files and their folders.
        Put(model, "own model");
        Put(script, "own script");
        ASSERT_TRUE(EnsureCardSettingsFile(p.settings));
        // 0 means all four paths were stored.
        ASSERT_EQ(WriteCardPaths(p.settings, p.folders, p.dir.path() + "/card/cat1/sunny.cnt",
                                 p.dir.path() + "/card/cat1/sunny.htm", model, script),
                  0);
        const CardSettings s = ReadCardSettings(p.settings);
        // An empty expected value means the full path is stored exactly as given.
        EXPECT_EQ(s.tjmFile, c.storedModel.empty() ? model : c.storedModel);
        EXPECT_EQ(s.tpsFile, c.storedScript.empty() ? script : c.storedScript);
        // With the files gone, loading must fall back to the first model and script of the albums,
        // the fixture's a.tjm and a.tps, and store them again in album form.
        if (c.removed) {
            std::filesystem::remove(model);
            std::filesystem::remove(script);
        }
        const CardState st = LoadCardState(p.folders, p.settings, false);
        EXPECT_EQ(st.availability, CardAvailability::Ready);
        EXPECT_EQ(st.modelPath, c.removed ? p.dir.path() + "/tjm/people/a.tjm" : model);
        EXPECT_EQ(st.scriptPath, c.removed ? p.dir.path() + "/tps/hello/a.tps" : script);
        const CardSettings after = ReadCardSettings(p.settings);
        EXPECT_EQ(after.tjmFile, c.removed ? "people\\a.tjm" : s.tjmFile);
        EXPECT_EQ(after.tpsFile, c.removed ? "hello\\a.tps" : s.tpsFile);
    }
}
