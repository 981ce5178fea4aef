// Resource bundles: strings and their fallback rules, files by id kept inside the folder,
// templates, and malformed entries left out without losing the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/res/ResourceBundle.h"

using namespace platform::res;
namespace fs = std::filesystem;

namespace {

// The module's own table, which every fallback case reads. Ids 10 to 13 are the ones the library
// below marks, blanks or lacks.
const ResourceBundle kOwn = ResourceBundle::FromText(R"([Strings]
1=Parlamo
10=Insufficient memory !
11=Own eleven
12=Own twelve
13=Own thirteen
)");

TEST(ResourceBundle, StringsFallBackToTheOwnTableByEachRule) {
    // The library gives id 1 as text, 10 as exactly "*", 11 as empty and 12 as a "*" start, and it
    // lacks 13, so the two rules disagree only on 11 and 12.
    auto lib = ResourceBundle::FromText("[Strings]\n1=Library one\n10=*\n11=\n12=*marked\n");
    struct Case {
        uint32_t id;
        StringFallback rule;
        const char* expected;
    } cases[] = {
        {1, StringFallback::EmptyOrStar, "Library one"},
        {10, StringFallback::EmptyOrStar, "Insufficient memory !"},
        {11, StringFallback::EmptyOrStar, "Own eleven"},
        {12, StringFallback::EmptyOrStar, "*marked"},
        {13, StringFallback::EmptyOrStar, "Own thirteen"},  // missing in the library
        {1, StringFallback::MissingOrStarStart, "Library one"},
        {10, StringFallback::MissingOrStarStart, "Insufficient memory !"},
        {11, StringFallback::MissingOrStarStart, ""},
        {12, StringFallback::MissingOrStarStart, "Own twelve"},
        {13, StringFallback::MissingOrStarStart, "Own thirteen"},
        {99, StringFallback::MissingOrStarStart, ""},  // in neither
    };
    for (const auto& c : cases) {
        // The trace names both the id and the rule, since the same id appears under both rules.
        SCOPED_TRACE(std::to_string(c.id) + (c.rule == StringFallback::EmptyOrStar ? " empty-or-star" : " star-start"));
        // An empty library text is kept under MissingOrStarStart (11 gives ""), and an id in
        // neither table gives an empty string instead of failing.
        EXPECT_EQ(LookUpString(&lib, kOwn, c.id, c.rule), c.expected);
    }
    EXPECT_EQ(LookUpString(nullptr, kOwn, 1, StringFallback::EmptyOrStar), "Parlamo");  // no library at all
}

TEST(ResourceBundle, TextsKeepQuotedSpacesEscapesAndCommas) {
    // A byte-order mark, CRLF endings and a lower-case section name are accepted. Quotes keep the
    // spaces around "two", an unquoted value is trimmed, the value is split only at the first '=',
    // and an unknown escape such as \q stays as written.
    auto b = ResourceBundle::FromText("\xEF\xBB\xBF[strings]\r\n1=\"  two  \"\r\n2=a\\nb\\tc\\\\d\\q\r\n3= x, y = z \r\n4=Fran\xC3\xA7ois\n");
    EXPECT_TRUE(b.problems().empty());
    EXPECT_EQ(*b.String(1), "  two  ");
    EXPECT_EQ(*b.String(2), "a\nb\tc\\d\\q");
    EXPECT_EQ(*b.String(3), "x, y = z");
    EXPECT_EQ(*b.String(4), "Fran\xC3\xA7ois");
}

TEST(ResourceBundle, MalformedEntriesAreLeftOutAndTheRestIsKept) {
    struct Case {
        const char* text;
        const char* problem;  // part of the one problem noted
    } cases[] = {
        {"[Strings]\nabc=x\n", "bad id 'abc'"},
        {"[Strings]\n65536=x\n", "bad id '65536'"},
        {"[Strings]\n-1=x\n", "bad id '-1'"},
        {"[Strings]\nno equals sign\n", "line without '='"},
        {"[Strings]\n5=first\n5=second\n", "string 5 given twice"},
        {"5=x\n", "entry outside a section"},
        {"[Strings\n5=x\n", "without ']'"},
        {"[Pictures]\n5=x\n", "unknown section 'Pictures'"},
        {"[Cursors]\n5=../../etc/passwd\n", "leaves the bundle folder"},
        {"[Cursors]\n5=/etc/passwd\n", "leaves the bundle folder"},
        {"[Cursors]\n5=C:\\x.cur\n", "leaves the bundle folder"},
        {"[Dialog x]\ncaption=a\n", "bad template number"},
        {"[Dialog 7]\nrect=1,2,3\n", "bad dialog rect"},
        {"[Dialog 7]\ncontrol=BUTTON,1,2,3\n", "bad control"},
        {"[Dialog 7]\nfont=0,Face\n", "bad dialog font"},
        {"[Dialog 7]\ncolour=red\n", "unknown dialog entry"},
        {"[Menu 7]\npopup=File\n", "popup without end"},
        {"[Menu 7]\nend=\n", "end without popup"},
        {"[Menu 7]\nitem=x,,Open\n", "bad menu item"},
        {"[Accelerators 7]\nkey=VIRTKEY,,5\n", "bad accelerator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A good section follows every broken line, so each case shows that reading goes on past
        // the fault and string 4 is still read.
        auto b = ResourceBundle::FromText(std::string(c.text) + "[Strings]\n4=kept\n", {}, "t.txt");
        // There is exactly one problem even where a bad or unknown header is followed by an entry,
        // so the lines under such a header are skipped without a note of their own.
        ASSERT_EQ(b.problems().size(), 1u);
        EXPECT_NE(b.problems()[0].find(c.problem), std::string::npos) << b.problems()[0];
        // Each problem begins with the origin and a colon.
        EXPECT_EQ(b.problems()[0].rfind("t.txt:", 0), 0u);
        EXPECT_EQ(*b.String(4), "kept");
        EXPECT_EQ(b.Dialog(7), nullptr);  // a broken template is dropped whole
        EXPECT_EQ(b.Menu(7), nullptr);
        EXPECT_EQ(b.Accelerators(7), nullptr);
    }
    // Of a duplicated id the first entry stays, and the second only adds the problem.
    EXPECT_EQ(*ResourceBundle::FromText("[Strings]\n5=first\n5=second\n").String(5), "first");
}

TEST(ResourceBundle, TemplatesByNumber) {
    // A ';' line is a comment. A control's text is its last field and keeps its comma, empty style
    // fields are allowed, and a control id may be -1.
    auto b = ResourceBundle::FromText(R"(
; a comment
[Dialog 136]
caption=Save media
rect=0,0,220,120
style=WS_POPUP|WS_CAPTION|DS_MODALFRAME
font=9,DejaVu Sans
control=BUTTON,1,10,100,50,14,WS_TABSTOP|BS_DEFPUSHBUTTON,,OK, then save
control=STATIC,-1,10,10,200,9,,WS_EX_TRANSPARENT,Name:
[Menu 200]
popup=&File
item=100,,&Open...
separator=
popup=&Recent
item=101,GRAYED,(none)
end=
end=
item=102,CHECKED,&Help
[Accelerators 3999]
key=VIRTKEY|CONTROL,O,100
key=,a,101
)");
    ASSERT_TRUE(b.problems().empty()) << b.problems()[0];
    const DialogRecord* d = b.Dialog(136);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Save media");
    EXPECT_EQ(d->cx, 220);
    EXPECT_EQ(d->pointSize, 9);
    EXPECT_EQ(d->fontName, "DejaVu Sans");
    ASSERT_EQ(d->controls.size(), 2u);
    EXPECT_EQ(d->controls[0].text, "OK, then save");
    EXPECT_EQ(d->controls[0].style, "WS_TABSTOP|BS_DEFPUSHBUTTON");
    EXPECT_EQ(d->controls[1].id, -1);
    EXPECT_EQ(d->controls[1].exStyle, "WS_EX_TRANSPARENT");
    const auto* m = b.Menu(200);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->size(), 2u);
    // Popups nest through end= lines: &File holds Open, the separator and the &Recent popup, and
    // the last item returns to the top level after the second end=.
    ASSERT_EQ((*m)[0].children.size(), 3u);
    EXPECT_EQ((*m)[0].children[2].kind, MenuRecord::Kind::Popup);
    EXPECT_EQ((*m)[0].children[2].children[0].flags, "GRAYED");
    EXPECT_EQ((*m)[1].id, 102);
    const auto* a = b.Accelerators(3999);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 2u);
    EXPECT_EQ((*a)[0].key, "O");
    EXPECT_EQ((*a)[1].command, 101);
}

TEST(ResourceBundle, FolderFilesAreFoundWithoutRegardToCase) {
    // Any folder left over is removed first, so the lookups see only this setup.
    fs::path dir = fs::path(testing::TempDir()) / "bundle-files";
    fs::remove_all(dir);
    fs::create_directories(dir / "content");
    // The index name differs in case from kIndexName, and the file name uses a backslash and
    // capitals, yet both resolve.
    std::ofstream(dir / "Resources.TXT") << "[Cursors]\n1999=Content\\Hand.CUR\n2000=missing.cur\n[Bitmaps]\n5=content\n";
    std::ofstream(dir / "content" / "hand.cur") << "x";
    std::string error;
    auto b = ResourceBundle::Open(dir.string(), &error);
    ASSERT_TRUE(b) << error;
    auto path = b->FilePath(FileKind::Cursor, 1999);
    ASSERT_TRUE(path);
    // equivalent compares the files themselves, so the check holds whatever case or separators the
    // returned path uses.
    EXPECT_TRUE(fs::equivalent(*path, dir / "content" / "hand.cur"));
    EXPECT_FALSE(b->FilePath(FileKind::Cursor, 2000));  // named but absent
    EXPECT_FALSE(b->FilePath(FileKind::Icon, 1999));    // another kind
    EXPECT_FALSE(b->FilePath(FileKind::Bitmap, 5));     // a folder is no file

    // A missing folder fails Open, and the reason names that folder.
    EXPECT_FALSE(ResourceBundle::Open((dir / "nowhere").string(), &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
