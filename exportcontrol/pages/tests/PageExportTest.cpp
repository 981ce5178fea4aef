/*
 * Tests page filling and export: placeholder substitution and escaping, the wrapping of encoded
 * lines into script calls, ExportHTML and ExportPreviewMail with their refusals, and that no page
 * replaces its template. The fixture writes a model and a px0 script into a temporary folder.
 * Encoded packs them into a container and encodes it, giving the text a page must carry.
 */
#include "exportcontrol/pages/ContainerPack.h"
#include "exportcontrol/pages/EncodeText.h"
#include "exportcontrol/pages/PageExport.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace exportcontrol::pages;
using namespace pagestest;

namespace {

PageSettings Settings() {
    PageSettings s;
    s.modelName = "Hello.tjm";
    s.scriptName = "Hi.tps";
    s.posX = 10; s.posY = -4; s.sizeW = 320; s.sizeH = 240;
    s.controlStyle = 2; s.borderStyle = 1; s.menuStyle = 0;
    s.autoPlay = 1; s.autoLoop = 5; s.textStyle = 0;
    // 0x00ff8040 is 16744512 in decimal, the value %d must give.
    s.backColor = 0x00ff8040; s.foreColor = 0;
    s.fontName = "Arial";
    s.fontSize = 12; s.fontStyle = 3; s.lifeMode = 7;
    return s;
}

struct PageFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.Create("pages-"));
        Put(dir.file("Hello.tjm"), Bytes(300, 4));
        Put(dir.file("Hi.tps"), MakeScript("px0").bytes);
        in.tjmPath = dir.file("Hello.tjm");
        in.tpsPath = dir.file("Hi.tps");
        in.settings = Settings();
        in.installFolder = QV_PAGE_TEMPLATES;
    }
    std::string Encoded() {
        const std::string c = dir.file("check.qvm");
        // The same packing the exports do, written to a file of the test's own and read back
        // encoded.
        EXPECT_TRUE(PackTJM(in.tjmPath, in.tpsPath, c));
        std::string e;
        EXPECT_TRUE(ReadFileAsBase64(c, e));
        return e;
    }
    platform::io::PrivateTempDir dir;
    PageInputs in;
};

}  // namespace

TEST(FillPlaceholders, Table) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"%2%3", "Hello.tjmHi.tps"},
        {"%%2", "%Hello.tjm"},
        {"%z", "%z"},
        {"100%", "100%"},
        {"%4,%5,%6,%7", "10,-4,320,240"},
        {"%8%9%a%b%c", "11030"},
        {"%d|%e|%f|%g|%h|%i|%j|", "16744512|0|Arial|12|3|7| |"},
        {"[%1]", "[ENC]"},
        {"%script", "%script"},
    };
    // Unknown letters and a trailing % are kept as they are; %% keeps its first % and lets the
    // following %2 be filled; "%script" is no placeholder here and passes untouched.
    for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.in, Settings(), "ENC"), c.out) << c.in;
}

TEST(FillPlaceholders, ValuesAreEscaped) {
    PageSettings s = Settings();
    s.modelName = "<b>&\"%1.tjm";
    s.fontName = "A'%script";
    // Filled values are escaped as HTML, % included, so a value can neither inject markup nor form
    // a new placeholder or %script.
    EXPECT_EQ(FillPlaceholders("%2 %f", s, "ENC"), "&lt;b&gt;&amp;&quot;&#37;1.tjm A&#39;&#37;script");
}

TEST(ScriptLines, OneLinePerEncodedLine) {
    const struct {
        const char* name;
        std::string encoded, lines;
    } cases[] = {
        {"one short line", "hSbY", "o(\"hSbY\");\r\n"},
        {"break then a shorter line", std::string(256, 'A') + "\r\nhQ==",
         "o(\"" + std::string(256, 'A') + "\");\r\no(\"hQ==\");\r\n"},
        {"empty last piece", std::string(256, 'B') + "\r\n", "o(\"" + std::string(256, 'B') + "\");\r\n"},
        {"control characters skipped", "ab\r\n\t\x01" "cd", "o(\"ab\");\r\no(\"cd\");\r\n"},
        {"nothing", "", ""},
    };
    // Each encoded line becomes one o("...") call; an empty last piece gives no call, and control
    // characters are dropped.
    for (const auto& c : cases) EXPECT_EQ(ScriptLines(c.encoded), c.lines) << c.name;
    // Every %script is replaced, not only the first.
    EXPECT_EQ(ExpandScriptLines("x%scripty%script", "hSbY"), "xo(\"hSbY\");\r\nyo(\"hSbY\");\r\n");
}

TEST_F(PageFixture, ExportHtmlFillsTheTemplateAndCopiesTheFiles) {
    Put(dir.file("t.htm"), std::string("<p>%2 %3</p>\n%script\n"));
    Put(dir.file("Hello.tjm"), Bytes(40000, 4));  // many lines: the page is written in pieces
    const std::string encoded = Encoded();
    ASSERT_GT(encoded.size(), 50000u);
    std::filesystem::create_directory(dir.file("out"));
    ASSERT_TRUE(ExportHTML(in, dir.file("t.htm"), dir.file("out/page.html"), true));
    const std::string page = GetText(dir.file("out/page.html"));
    EXPECT_EQ(page, "<p>Hello.tjm Hi.tps</p>\n" + ScriptLines(encoded) + "\n");
    // 24 is the length of "<p>Hello.tjm Hi.tps</p>\n", so the first script call starts right after
    // the filled first line.
    EXPECT_EQ(page.find("o(\"" + encoded.substr(0, 256) + "\");\r\n"), 24u);
    EXPECT_EQ(Get(dir.file("out/Hello.tjm")), Bytes(40000, 4));
    const ScriptParts script = MakeScript("px0");
    // The script is copied slimmed: the px0 script loses its PCM block.
    EXPECT_EQ(Get(dir.file("out/Hi.tps")).size(), script.withoutPcm);
}

TEST_F(PageFixture, ExportHtmlRefusals) {
    Put(dir.file("t.htm"), std::string("%2"));
    // T.HTM names the template itself in other letter case, so it is refused and the template
    // keeps its text.
    EXPECT_FALSE(ExportHTML(in, dir.file("t.htm"), dir.file("T.HTM"), false));
    EXPECT_EQ(GetText(dir.file("t.htm")), "%2");
    EXPECT_FALSE(ExportHTML(in, dir.file("missing.htm"), dir.file("p.html"), false));
    EXPECT_FALSE(Exists(dir.file("p.html")));
    PageInputs bad = in;
    bad.tpsPath = dir.file("Hello.tjm");
    // A model given as the script fails the script check and leaves neither a page nor a working
    // container behind.
    EXPECT_FALSE(ExportHTML(bad, dir.file("t.htm"), dir.file("p.html"), false));
    EXPECT_FALSE(Exists(dir.file("p.html")));
    EXPECT_FALSE(Exists(WorkingFilePath("_qvpk1224ht.qvm")));
}

TEST_F(PageFixture, PreviewPagesFromTheShippedTemplates) {
    const std::string encoded = Encoded();
    // Kind 1 carries the encoded text as it is and kind 0 carries it as script calls; kinds 3 and
    // 4 are refused.
    EXPECT_FALSE(ExportPreviewMail(in, 3, dir.file("p3.html")));
    EXPECT_FALSE(ExportPreviewMail(in, 4, dir.file("p4.html")));
    ASSERT_TRUE(ExportPreviewMail(in, 1, dir.file("p1.html")));
    ASSERT_TRUE(ExportPreviewMail(in, 0, dir.file("p0.html")));
    const std::string mail = GetText(dir.file("p1.html")), att = GetText(dir.file("p0.html"));
    EXPECT_NE(mail.find(encoded), std::string::npos);
    EXPECT_NE(att.find(ScriptLines(encoded)), std::string::npos);
    for (const std::string& page : {mail, att}) {
        // No placeholder may survive in either page.
        EXPECT_EQ(page.find("%script"), std::string::npos);
        EXPECT_EQ(page.find("%1"), std::string::npos);
        EXPECT_NE(page.find("Hello.tjm"), std::string::npos);
    }
    EXPECT_FALSE(Exists(WorkingFilePath("_qvpk1224.qvm")));
}

// A page named after its template, however the name is spelt (the template's installed
// path for a bare template name, a link, "."), is refused and the template stays as it was.
TEST_F(PageFixture, APageNeverReplacesItsTemplate) {
    std::filesystem::create_directory(dir.file("install"));
    const std::string shipped = GetText(std::string(QV_PAGE_TEMPLATES) + "/mhtml.htm");
    Put(dir.file("install/mhtml.htm"), shipped);
    Put(dir.file("install/t.htm"), std::string("%2"));
    std::filesystem::create_symlink(dir.file("install/mhtml.htm"), dir.file("link.htm"));
    in.installFolder = dir.file("install");
    const std::string pages[] = {dir.file("install/mhtml.htm"), dir.file("install/./mhtml.htm"), dir.file("link.htm"),
                                 dir.file("install/MHTML.HTM")};
    for (const std::string& page : pages) {
        std::string why;
        EXPECT_FALSE(ExportPreviewMail(in, 1, page, &why)) << page;
        EXPECT_NE(why.find("would overwrite its template"), std::string::npos) << why;
        // The bare template name is looked up in the install folder, so this page would replace
        // install/t.htm and must be refused too.
        EXPECT_FALSE(ExportHTML(in, "t.htm", dir.file("install/t.htm"), false, &why));
    }
    EXPECT_EQ(GetText(dir.file("install/mhtml.htm")), shipped);
    EXPECT_EQ(GetText(dir.file("install/t.htm")), "%2");
}
