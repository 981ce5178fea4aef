/*
 * Tests the card page generator end to end over a private temp folder. It checks the preview page
 * (temp.htm) and the archive page (OutHtmlTemp.htm) built from staged copies, the message each
 * broken input reports, where an effect's script goes, and that effect pictures outside the effect
 * folder are not copied.
 */
#include "CardPageFake.h"

#include "modules/card/page/CardMessages.h"
#include "modules/card/page/CardPageGenerator.h"

#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

using namespace card;
using namespace card::page;
using namespace cardtest;

namespace {

// Each test gets its own private temp directory with a "temp" folder inside, where the generator
// writes its pages.
struct PageFolders {
    platform::io::PrivateTempDir dir;
    std::string temp;
    PageFolders() {
        EXPECT_TRUE(dir.Create("cardpage-"));
        temp = dir.file("temp");
        MakeFolders(temp);
    }
};

}  // namespace

TEST(CardPageGenerator, PreviewAndArchivePagesShowStagedCopies) {
    PageFolders s;
    FakeCardPage page(s.dir.path());
    CopyingExporter exporter;
    CardPageGenerator gen(page, &exporter, s.temp);
    ASSERT_TRUE(gen.RefreshBrowse(false));
    EXPECT_EQ(page.redraws, 1);
    EXPECT_TRUE(page.messages.empty());
    const std::string preview = Get(s.temp + "/temp.htm");
    const std::string work = gen.WorkFolder();
    ASSERT_FALSE(work.empty());
    // Each copy is named by its role's place plus one: Background part01, Music part02, Play
    // part04, PlayOver part09, Loading part12; the blank tail after </html> is gone.
    EXPECT_EQ(preview, "<html><body background=\"file://" + work + "/part01.jpg\" width=320 height=240><embed src='file://" +
                           work + "/part02.mid' autostart=true loop=true HIDDEN=true></embed><img src=\"file://" + work +
                           "/part04.jpg\"><img src=\"file://" + work + "/part12.gif\"><script>var o='file://" + work +
                           "/part09.jpg';</script></body></html>");
    EXPECT_EQ(Get(work + "/part01.jpg"), "JFIF background");
    EXPECT_EQ(Get(work + "/part04.jpg"), "data of sunny_play.jpg");
    EXPECT_EQ(exporter.player.modelPath, page.in.player.modelPath);
    // No temporary page is left behind once the preview is in place.
    EXPECT_FALSE(Exists(s.temp + "/temp.htm.tmp"));
    EXPECT_EQ(preview.find(s.dir.path() + "/card"), std::string::npos) << "names a user's file";

    // The archive page leaves the preview alone; a new preview replaces the old one.
    Put(s.temp + "/temp.htm", "old preview");
    ASSERT_TRUE(gen.RefreshBrowse(true));
    EXPECT_EQ(Get(s.temp + "/temp.htm"), "old preview");
    // The archive's page names the same copies by their Content-IDs.
    std::string archived = preview;
    for (size_t at; (at = archived.find("file://" + work + "/")) != std::string::npos;) {
        const size_t end = archived.find_first_of("'\"", at);
        archived.replace(at, end - at, "cid:" + archived.substr(at + 8 + work.size(), end - at - 8 - work.size()) + "@card");
    }
    EXPECT_EQ(Get(s.temp + "/OutHtmlTemp.htm"), archived);
    EXPECT_NE(archived.find("src=\"cid:part04.jpg@card\""), std::string::npos) << archived;
    ::symlink((s.dir.path() + "/elsewhere.htm").c_str(), (s.temp + "/temp.htm.tmp").c_str());
    ASSERT_TRUE(gen.RefreshBrowse(false));
    EXPECT_EQ(Get(s.temp + "/temp.htm"), preview);
    EXPECT_FALSE(Exists(s.dir.path() + "/elsewhere.htm"));

    // Clear removes both the preview and the work folder with its copies.
    gen.Clear();
    EXPECT_FALSE(Exists(s.temp + "/temp.htm"));
    EXPECT_FALSE(Exists(work));
}

TEST(CardPageGenerator, FailuresAnswerZeroWithTheirMessage) {
    const struct {
        const char* name;
        bool exporter, answer, writePage, redraw;
        std::string templ;
        std::vector<int> messages;
    } cases[] = {
        {"no control", false, true, true, true, "", {kMsgCreateControl}},
        {"export failed", true, false, true, true, "", {kMsgExportHtml}},
        {"no page written", true, true, false, true, "", {kMsgExportHtml}},
        {"missing template", true, true, true, true, "/nowhere.htm", {kMsgOpenTemplate}},
        {"redraw failed", true, true, true, false, "", {}},
    };
    // Every failure answers false and leaves no temporary page; a failed redraw reports no message
    // of its own.
    for (const auto& c : cases) {
        PageFolders s;
        FakeCardPage page(s.dir.path());
        page.redrawWorks = c.redraw;
        if (!c.templ.empty()) page.in.templatePath = s.dir.path() + c.templ;
        CopyingExporter exporter;
        exporter.answer = c.answer;
        exporter.writePage = c.writePage;
        CardPageGenerator gen(page, c.exporter ? &exporter : nullptr, s.temp);
        EXPECT_FALSE(gen.RefreshBrowse(false)) << c.name;
        EXPECT_EQ(page.messages, c.messages) << c.name;
        EXPECT_FALSE(Exists(s.temp + "/temp.htm.tmp")) << c.name;
    }
    // An empty page from the control counts as none.
    PageFolders s;
    FakeCardPage page(s.dir.path());
    CopyingExporter exporter;
    // The template holds only a line end; the page the exporter writes from it is taken as no page
    // and reported as kMsgExportHtml.
    exporter.pageText = "";
    page.in.templatePath = s.dir.path() + "/empty.htm";
    Put(page.in.templatePath, "\r\n");
    CardPageGenerator gen(page, &exporter, s.temp);
    EXPECT_FALSE(gen.RefreshBrowse(false));
    EXPECT_EQ(page.messages, std::vector<int>{kMsgExportHtml});
}

TEST(CardPageGenerator, EffectFollowsTheClosingTag) {
    PageFolders s;
    FakeCardPage page(s.dir.path());
    ::unlink((s.dir.path() + "/effect/drop2.gif").c_str());
    page.ChooseEffect(s.dir.path() + "/effect", 2);
    page.in.musicChosen = false;
    CopyingExporter exporter;
    CardPageGenerator gen(page, &exporter, s.temp);
    ASSERT_TRUE(gen.RefreshBrowse(false));
    EXPECT_EQ(page.messages, std::vector<int>{kMsgEffectPicture});
    const std::string text = Get(s.temp + "/temp.htm");
    const std::string work = gen.WorkFolder();
    // The effect's script is put after </body></html>, not inside the body.
    const std::string tail = "</body></html><script>var p='file://" + work + "/part12.gif', q='%JP1';</script>";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // With music off, %MID becomes a single space.
    EXPECT_NE(text.find("<body background=\"file://" + work + "/part01.jpg\" width=320 height=240> <img"),
              std::string::npos)
        << text;
    EXPECT_EQ(Get(work + "/part12.gif"), "GIF89a1");
}

TEST(CardPageGenerator, NothingOutsideItsFolderIsShown) {
    PageFolders s;
    FakeCardPage page(s.dir.path());
    Put(s.dir.path() + "/secret.gif", "secret");
    // Each picture name climbs out of the effect folder or is a full path, so none may be copied.
    page.in.effect = card::settings::EffectRecord{"Bad", "../secret.gif||..\\secret.gif||/etc/passwd", s.dir.path() + "/effect/snow.js", "snow.js"};
    page.in.effectChosen = true;
    CopyingExporter exporter;
    CardPageGenerator gen(page, &exporter, s.temp);
    ASSERT_TRUE(gen.RefreshBrowse(false));
    for (const StagedPart& p : gen.parts().parts)
        if (p.role == PartRole::EffectPicture) {
            EXPECT_EQ(p.staged, "") << p.source;
        }
    // The secret file's text must not reach the preview either.
    EXPECT_EQ(Get(s.temp + "/temp.htm").find("secret"), std::string::npos);
}
