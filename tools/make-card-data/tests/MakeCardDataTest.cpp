/*
 * Runs the make-card-data shell script twice into one private temp folder, once for the whole
 * suite, and checks what it writes. Layouts must hold the children the card and messenger pages
 * map, and qvzoui.ini must carry their sections. The two runs must be byte-identical with
 * lower-case names. Card designs, music, effects, header and loading image must be usable by the
 * card settings code. QV_MAKE_CARD_DATA, QV_SKINGEN, QV_CONVERT and QV_UI_INI are paths set by the
 * build; an empty QV_CONVERT skips every test.
 */
#include "album/data/DisplayType.h"
#include "modules/card/settings/CardDesign.h"
#include "modules/card/settings/EffectList.h"
#include "modules/card/settings/FileSearch.h"
#include "modules/card/settings/MusicList.h"
#include "modules/common/ChoicePageParams.h"
#include "modules/common/CreateDialogParams.h"
#include "panel/content/ContentFile.h"
#include "platform/io/FileIO.h"

#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace card::settings;

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file under `root` by its relative path, with its bytes.
void ReadTree(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
    // relative starts as "", so every key begins with "/", such as "/music/waltz.mid"; a folder
    // that cannot be opened adds nothing.
    DIR* d = opendir((root + relative).c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = relative + "/" + name;
        struct stat st {};
        // An entry stat cannot read is skipped rather than failing the walk.
        if (stat((root + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ReadTree(root, path, out);
        else
            out[path] = Get(root + path);
    }
    closedir(d);
}

bool Make(const std::string& out) {
    // stderr is joined to stdout so a failing run's message reaches the test output.
    const std::string command =
        std::string("sh ") + QV_MAKE_CARD_DATA + " '" + out + "' " + QV_SKINGEN + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    std::string said;
    // All output is read before pclose, so the script is never left blocked on a full pipe.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
    const int status = pclose(p);
    // A non-zero status fails the test and shows everything the script said.
    EXPECT_EQ(status, 0) << said;
    return status == 0;
}

// The names of a layout's children (lower case), or why the layout cannot be read.
bool ChildNames(const std::string& path, std::set<std::string>& names, std::string* why) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, why)) return false;
    panel::ContentFile file;
    // A non-zero parse code becomes the message passed back in why.
    if (const int code = panel::ParseContentFile(bytes, file); code != 0) {
        *why = path + ": content error " + std::to_string(code);
        return false;
    }
    for (const panel::CNTCHILDREC& r : file.records) {
        std::string name(r.name);
        // Lower-cased because the panels look children up without regard to case.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        names.insert(name);
    }
    return true;
}

// Copies a list of C strings into std::string.
std::vector<std::string> Names(const std::vector<const char*>& names) { return {names.begin(), names.end()}; }

// The script run twice into one private folder ("one", "two"), shared by the tests.
class MakeCardData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::string(QV_CONVERT).empty()) return;
        dir_ = new platform::io::PrivateTempDir;
        // The && chain stops at the first failure, and made_ stays false unless the folder and
        // both runs succeed.
        made_ = dir_->Create("cardda-") && Make(dir_->file("one")) && Make(dir_->file("two"));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (std::string(QV_CONVERT).empty()) GTEST_SKIP() << "no ImageMagick convert";
        // Each test stops at once if the shared output could not be made.
        ASSERT_TRUE(made_);
    }
    static std::string Out(const char* run) { return dir_->file(run); }

    static platform::io::PrivateTempDir* dir_;
    static bool made_;
};

// Static members shared by all tests of the suite.
platform::io::PrivateTempDir* MakeCardData::dir_ = nullptr;
bool MakeCardData::made_ = false;

}  // namespace

// Every page of the card module finds the children it maps in its layout (names compared
// without regard to case, as the panels do), and qvzoui.ini holds each page's texts.
TEST_F(MakeCardData, TheCardPagesSkinsHoldTheChildrenTheirPagesMap) {
    // Layout files are read from the run's content folder.
    const std::string content = Out("one") + "/content/";
    using modules::ChoiceKind;
    using modules::CreateKind;
    struct Page {
        std::string layout, section;
        std::vector<std::string> children;
    };
    // An empty section means the page has no text section to look for.
    std::vector<Page> pages = {
        {"1.cnt", "QVZOCardMain",
         {"More", "Browse", "chCard", "chTjm", "chTps", "chMsg", "Music", "#Music", "#MusicT", "Effect", "#Effect",
          "#EffectT", "%Loop", "#Loop", "%AutoPlay", "#AutoPlay", "SaveD", "#SaveD", "Save", "#Save", "Send", "#Send",
          "back", "#back", "HELP", "MINI", "CLOSE", "FontTool", "reset", "#head"}},
        {"txttb.cnt", "QVZOCard_TextBar",
         {"%Bold", "%Italic", "%ULine", "Color", "#FontName", "FontName", "#FontSize", "FontSize"}},
        {"1-4.cnt", "QVZOCard_PrevCard", {"Card", "Ok", "Close", "#head"}},
        // The drop-down lists' control skin.
        {"listbar.cnt", "", {"#LIST", "#LISTBK", "#LISTTX", "#LISTSC", "SCRUP", "SCRDN"}},
        {"textbar.cnt", "", {"#LIST", "#LISTBK", "#LISTTX", "#LISTSC", "SCRUP", "SCRDN"}},
    };
    // Each card choice kind adds its page, its album layout and its album toolbar.
    for (ChoiceKind kind : {ChoiceKind::Card, ChoiceKind::Model, ChoiceKind::Script}) {
        const modules::ChoicePageParams& p = modules::CardChoicePage(kind);
        pages.push_back({p.layout, p.section, Names(p.children)});
        pages.push_back({p.albumLayout, "", {"#category", "#image", "#toolbar"}});
        pages.push_back({p.albumToolbar, "", {"View"}});
    }
    // The messenger opens the same model and script pages.
    for (ChoiceKind kind : {ChoiceKind::Model, ChoiceKind::Script}) {
        const modules::ChoicePageParams& p = modules::MessengerChoicePage(kind);
        pages.push_back({p.layout, p.section, Names(p.children)});
    }
    for (CreateKind kind : {CreateKind::Image, CreateKind::Message}) {
        const modules::CreateDialogParams& p = modules::CreateDialogFor(kind);
        pages.push_back({p.layout, p.section, Names(p.children)});
    }
    // Only run "one" is read here; the other test checks that both runs match.
    const std::string texts = Get(Out("one") + "/qvzoui-card.ini");
    for (const Page& page : pages) {
        SCOPED_TRACE(page.layout);
        std::string lower = page.layout;
        // Layout names are lowered to match the file names, which the other test expects all lower
        // case.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        std::set<std::string> names;
        std::string why;
        // A layout that cannot be read ends the test here.
        ASSERT_TRUE(ChildNames(content + lower, names, &why)) << why;
        for (std::string child : page.children) {
            for (char& c : child) c = char(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(names.count(child)) << page.layout << " has no child " << child;
        }
        if (!page.section.empty()) {
            // The section header must sit on a line of its own ending in "\n".
            EXPECT_NE(texts.find("[" + page.section + "]\n"), std::string::npos) << "no section " << page.section;
        }
    }
    // A bitmap file begins with the bytes "BM".
    for (const char* tile : {"album-bg-l.bmp", "album-bg-r.bmp"}) EXPECT_EQ(Get(content + tile).substr(0, 2), "BM") << tile;
    // The shipped qvzoui.ini carries the sections as the script writes them.
    const std::string shipped = Get(QV_UI_INI);
    std::string wanted = texts;
    while (!wanted.empty() && (wanted.back() == '\n' || wanted.back() == '\r')) wanted.pop_back();
    EXPECT_NE(shipped.find(wanted), std::string::npos) << "qvzoui.ini lacks the card pages' sections";
}

TEST_F(MakeCardData, TwoRunsGiveTheSameCompleteCards) {
    std::map<std::string, std::string> one, two;
    ReadTree(Out("one"), "", one);
    ReadTree(Out("two"), "", two);
    // More than 40 files, so two empty or near-empty trees cannot pass as equal.
    ASSERT_GT(one.size(), 40u);
    EXPECT_TRUE(one == two) << "two runs differ";
    for (const auto& [name, bytes] : one)
        for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name << " is not lower case";

    const std::string root = Out("one");
    // cwinter is expected to be reported incomplete.
    const struct {
        const char* card;
        bool complete;
    } cards[] = {{"/card/birthday/cballoon.cnt", true}, {"/card/seasons/csunny.cnt", true},
                 {"/card/seasons/cwinter.cnt", false}};
    for (const auto& c : cards) {
        EXPECT_EQ(IsCompleteCard(root + c.card), c.complete) << c.card;
        // The card's ".cnt" is swapped for ".htm", giving for example
        // "/card/birthday/cballoon.htm".
        const std::string page = one[std::string(c.card).replace(std::string(c.card).size() - 3, 3, "htm")];
        // The page must end with CRLF and "</html>".
        EXPECT_EQ(page.substr(page.size() - 9), "\r\n</html>") << c.card;
        for (const char* placeholder : {"%CW", "%CH", "%BG", "%MID", "%PYI", "%PYO", "%PYD", "%PEI", "%PEO", "%PED",
                                        "%SI", "%SO", "%SD", "%LD", "%FACE", "%2", "%3", "%4", "%5", "%6", "%7", "%script"})
            EXPECT_NE(page.find(placeholder), std::string::npos) << c.card << " lacks " << placeholder;
        // The design's ini is the card album's item.
        const std::string ini = std::string(c.card).replace(std::string(c.card).size() - 3, 3, "ini");
        // Only the file name after the last '/' is checked against the card album's item names.
        EXPECT_TRUE(album::IsItemFileName(ini.substr(ini.rfind('/') + 1), album::DisplayType::Cards)) << ini;
        CardDesign design;
        ASSERT_TRUE(design.Load(root + ini));
        // The loaded design must have a name other than "Not found".
        EXPECT_NE(design.name, "Not found");
    }
    for (const char* info : {"/card/root.ini", "/card/birthday/_info_.ini", "/card/seasons/_info_.ini", "/tjm/root.ini",
                             "/tjm/people/_info_.ini", "/tps/root.ini", "/tps/greetings/_info_.ini"})
        EXPECT_EQ(one.count(info), 1u) << info;
    // Searching the card folder must find cballoon.cnt first.
    EXPECT_EQ(FindFirstFileOfType(root + "/card", "cnt", FileCheck::Card), root + "/card/birthday/cballoon.cnt");

    // Four music entries, with march.mid expected at index 2.
    const MusicList music = MusicList::Load(root + "/music", "march.mid");
    EXPECT_EQ(music.entries.size(), 4u);
    EXPECT_EQ(music.selection, 2u);
    // A MIDI file begins with "MThd".
    EXPECT_EQ(one["/music/waltz.mid"].substr(0, 4), "MThd");
    const EffectList effects = EffectList::Load(root + "/effect", "bubbles.js");
    ASSERT_EQ(effects.records.size(), 3u);
    EXPECT_EQ(effects.selection, 2u);
    for (const char* effect : {"/effect/snow.js", "/effect/bubbles.js"}) {
        const std::string text = one[effect];
        EXPECT_EQ(text.substr(text.size() - 11), "\r\n</script>") << effect;
        // No '%' may be followed by a digit 1 to 9 or a letter a to j.
        for (size_t at = 0; (at = text.find('%', at)) != std::string::npos; ++at) {
            // A '%' at the very end is treated as followed by a space.
            const char next = at + 1 < text.size() ? text[at + 1] : ' ';
            EXPECT_FALSE((next >= '1' && next <= '9') || (next >= 'a' && next <= 'j')) << effect << " at " << at;
        }
    }
    const std::string header = one["/header.ini"];
    // The header must declare this MIME multipart boundary.
    EXPECT_NE(header.find("boundary=\"----=_NextPart_Parlamo\""), std::string::npos);
    // The header must end in a blank line, CRLF CRLF.
    EXPECT_EQ(header.substr(header.size() - 4), "\r\n\r\n");
    // A GIF file of this kind begins with "GIF89a".
    EXPECT_EQ(one["/loading.gif"].substr(0, 6), "GIF89a");
}
