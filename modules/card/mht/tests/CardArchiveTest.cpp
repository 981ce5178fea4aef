/*
 * Drives CardArchive through a fake card page and a copying exporter, all inside one private
 * temporary folder. The tests cover the save roads chosen by extension, how many parts the archive
 * holds for each music and effect choice, and the one message each missing file raises while the
 * earlier archive is kept. They also cover the three send outcomes: mailed, refused by the mail
 * program, and kept as a file when no mail program exists. Mail and cabinets are checked by
 * external tools: a cabinet extractor and a mail parser script.
 */
#include "modules/card/mht/CardArchive.h"

#include "../../page/tests/CardPageFake.h"

#include "modules/card/page/CardMessages.h"

#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

using namespace card;
using namespace card::mht;
using namespace card::page;
using namespace cardtest;

namespace {

// Copied verbatim to the start of every archive; SaveRoadsByExtension compares the first
// kHeader.size() bytes. The boundary given here is kMhtBoundaryLine without its leading "--".
const std::string kHeader =
    "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_NextPart_Parlamo\"; type=\"text/html\"\r\n"
    "\r\n------=_NextPart_Parlamo\r\nContent-Type: text/html; charset=\"iso-8859-1\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n";

// Sorted, so comparisons do not depend on readdir order. Entries starting with a dot are skipped,
// and a folder that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the command's standard output. A non-zero exit fails the test but still returns the
// output; if popen fails, the result is empty and nothing fails.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command << "\n" << out;
    return out;
}

struct Card {
    platform::io::PrivateTempDir dir;
    std::string temp;
    FakeCardPage page;
    CopyingExporter exporter;
    CardPageGenerator generator;
    CardArchive archive;
    // Members are built in declaration order: dir, then temp (MakeDir creates the folder inside
    // dir), then page, exporter, generator and archive. Each of these needs the ones before it, so
    // reordering the fields would hand them an unmade folder or object.
    Card()
        : temp(MakeDir(dir)), page(dir.path()), generator(page, &exporter, temp), archive(page, generator, &exporter) {
        // The header file the archive reads; removing it makes Save fail with kMsgEncodeMht, as
        // MissingFilesAreNamed checks.
        Put(dir.path() + "/header.ini", kHeader);
    }
    static std::string MakeDir(platform::io::PrivateTempDir& d) {
        EXPECT_TRUE(d.Create("cardmht-"));
        MakeFolders(d.file("temp"));
        return d.file("temp");
    }
    // The staged files and pages the temporary folder holds besides the work folder.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> out;
        for (const std::string& n : FilesIn(temp))
            if (n.rfind("cardwork-", 0) != 0) out.push_back(n);
        return out;
    }
};

}  // namespace

TEST(CardArchive, SaveRoadsByExtension) {
    Card c;
    c.exporter.realCabinets = true;
    const std::string direct = c.dir.file("direct.mht");
    // ".mht" and ".MHT" must give identical bytes, which shows the extension check ignores case. A
    // ".txt" save fails silently and writes nothing.
    ASSERT_TRUE(c.archive.Save(direct));
    const std::string mht = Get(direct);
    EXPECT_EQ(mht.substr(0, kHeader.size()), kHeader);
    EXPECT_TRUE(c.Leftovers().empty());

    ASSERT_TRUE(c.archive.Save(c.dir.file("CAPS.MHT")));
    EXPECT_EQ(Get(c.dir.file("CAPS.MHT")), mht);
    EXPECT_FALSE(c.archive.Save(c.dir.file("card.txt")));
    EXPECT_FALSE(Exists(c.dir.file("card.txt")));
    EXPECT_TRUE(c.page.messages.empty());

    // A cabinet that cannot be written is said, and no temporary file stays.
    c.exporter.realCabinets = false;
    // With packing refused, a ".cab" save must raise exactly kMsgPackCabinet and leave no staged
    // archive behind.
    c.exporter.packAnswer = false;
    EXPECT_FALSE(c.archive.Save(c.dir.file("failed.cab")));
    EXPECT_EQ(c.page.messages, std::vector<int>{card::kMsgPackCabinet});
    EXPECT_TRUE(c.Leftovers().empty());
    c.page.messages.clear();
    c.exporter.realCabinets = true;
    c.exporter.packAnswer = true;

    // An empty QV_GCAB means no cabinet tool is configured, so the real-cabinet part is skipped.
    if (std::string(QV_GCAB).empty()) GTEST_SKIP() << "no gcab";
    ASSERT_TRUE(c.archive.Save(c.dir.file("card.cab")));
    // The streamed message is only evaluated when the expectation fails, so front() is only called
    // on a non-empty list.
    EXPECT_TRUE(c.Leftovers().empty()) << c.Leftovers().front();
    const std::string out = c.dir.file("unpacked");
    MakeFolders(out);
    RunCommand(std::string(QV_GCAB) + " -x -C '" + out + "' '" + c.dir.file("card.cab") + "'");
    // The cabinet holds one file, named after the cabinet with ".mht" ("card.cab" gives
    // "card.mht"), and byte-identical to the direct save.
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"card.mht"});
    EXPECT_EQ(Get(out + "/card.mht"), mht);
}

// Part counts follow the choices. Eleven parts are always there, music adds one and each effect
// picture adds one. For example, "two pictures" with music gives 11 + 1 + 2 = 14.
TEST(CardArchive, ArchiveHoldsWhatTheCardShows) {
    const struct {
        const char* name;
        bool music;
        size_t effect;
        size_t parts;  // base64 parts
    } cases[] = {
        {"music and no effect", true, 0, 12},
        {"music \"None\"", false, 0, 11},
        {"one picture", false, 1, 12},
        {"two pictures", true, 2, 14},
    };
    for (const auto& k : cases) {
        Card c;
        c.page.in.musicChosen = k.music;
        c.page.ChooseEffect(c.dir.path() + "/effect", k.effect);
        ASSERT_TRUE(c.archive.MakeMhtFile(c.dir.file("card.mht"))) << k.name;
        const std::string mht = Get(c.dir.file("card.mht"));
        size_t parts = 0;
        // The page part is quoted-printable, so only the file parts are counted.
        for (size_t at = 0; (at = mht.find("Content-Transfer-Encoding: base64", at)) != std::string::npos; ++at) ++parts;
        EXPECT_EQ(parts, k.parts) << k.name;
        EXPECT_EQ(mht.find("audio/mid") != std::string::npos, k.music) << k.name;
        // Each part is located by its own name, never by the private folder it was staged in.
        EXPECT_EQ(mht.find(c.temp), std::string::npos) << k.name;
        size_t named = 0;
        for (size_t at = 0; (at = mht.find("Content-Location:", at)) != std::string::npos; ++at)
            named += mht.compare(at, 21, "Content-Location:part") == 0;
        EXPECT_EQ(named, k.parts) << k.name;
        // The staged page is gone once MakeMhtFile returns, whatever the case.
        EXPECT_FALSE(Exists(c.temp + "/OutHtmlTemp.htm")) << k.name;
    }
}

TEST(CardArchive, MissingFilesAreNamed) {
    const struct {
        const char* remove;
        int message;
    } cases[] = {
        {"/card/cat1/sunny_pause.jpg", kMsgMhtPause},      {"/card/cat1/sunny_play.jpg", kMsgMhtPlay},
        {"/card/cat1/sunny_stop.jpg", kMsgMhtStop},        {"/card/cat1/sunny_pause_d.jpg", kMsgMhtPauseDown},
        {"/card/cat1/sunny_pause_o.jpg", kMsgMhtPauseOver}, {"/card/cat1/sunny_play_d.jpg", kMsgMhtPlayDown},
        {"/card/cat1/sunny_play_o.jpg", kMsgMhtPlayOver},  {"/card/cat1/sunny_stop_d.jpg", kMsgMhtStopDown},
        {"/card/cat1/sunny_stop_o.jpg", kMsgMhtStopOver},  {"/loading.gif", kMsgMhtLoading},
        {"/bg.jpg", kMsgMhtBackground},                    {"/music/tune1.mid", kMsgMhtMusic},
        {"/effect/drop2.gif", kMsgMhtEffectPicture},
    };
    for (const auto& k : cases) {
        Card c;
        // An effect of two pictures, so "/effect/drop2.gif" exists for the last case to remove.
        c.page.ChooseEffect(c.dir.path() + "/effect", 2);
        // The unlink must succeed, so every case really takes away one shown file.
        ASSERT_EQ(::unlink((c.dir.path() + k.remove).c_str()), 0) << k.remove;
        EXPECT_FALSE(c.archive.CheckData()) << k.remove;
        // Earlier content that any write would replace, so a failed save that touched the file
        // shows up at the end.
        Put(c.dir.file("card.mht"), "earlier");
        EXPECT_FALSE(c.archive.Save(c.dir.file("card.mht"))) << k.remove;
        EXPECT_FALSE(c.archive.MakeMhtFile(c.dir.file("card.mht"))) << k.remove;
        const std::vector<int> expected = k.message == kMsgMhtEffectPicture
                                              ? std::vector<int>{kMsgLostData, kMsgEffectPicture, k.message}
                                              : std::vector<int>{kMsgLostData, k.message};
        // Across CheckData, Save and MakeMhtFile together, the fake records exactly one sequence:
        // kMsgLostData, then the file's own message. A missing effect picture has
        // kMsgEffectPicture between the two.
        EXPECT_EQ(c.page.messages, expected) << k.remove;
        EXPECT_EQ(Get(c.dir.file("card.mht")), "earlier") << k.remove;
    }
    // Without the header file the earlier archive stays as it was.
    Card c;
    ::unlink((c.dir.path() + "/header.ini").c_str());
    Put(c.dir.file("card.mht"), "earlier");
    EXPECT_FALSE(c.archive.Save(c.dir.file("card.mht")));
    // Every card file exists here, so the only message is kMsgEncodeMht, with no lost-data message
    // before it.
    EXPECT_EQ(c.page.messages, std::vector<int>{kMsgEncodeMht});
    EXPECT_EQ(Get(c.dir.file("card.mht")), "earlier");
    EXPECT_FALSE(c.archive.MakeMhtFile(""));
}

TEST(CardArchive, SendMailsTheCabinet) {
    Card c;
    c.exporter.realCabinets = true;
    const std::string drop = c.dir.file("drop");
    MakeFolders(drop);
    // The variable routes the new mail into the drop folder as a file, so the test can parse it.
    setenv("QV_MAIL_DROP", drop.c_str(), 1);
    ASSERT_TRUE(c.archive.Send());
    unsetenv("QV_MAIL_DROP");
    const std::vector<std::string> mails = FilesIn(drop);
    ASSERT_EQ(mails.size(), 1u);
    const std::string seen = RunCommand(std::string(QV_MAIL_PYTHON) + " " + std::getenv("QV_SOURCE_DIR") +
                                 "/platform/mail/tests/parse_mail.py '" + drop + "/" + mails[0] + "'");
    // The spaces around the name match it as a whole token in the parser's output. The cabinet
    // itself stays in the temporary folder after sending.
    EXPECT_NE(seen.find(" WimboCard.cab "), std::string::npos) << seen;
    EXPECT_EQ(seen.find("defect"), std::string::npos) << seen;
    EXPECT_TRUE(Exists(c.temp + "/WimboCard.cab"));

    // A mail program that gives up fails the send with its message.
    const std::string bin = c.dir.file("bin");
    // The fake scripts are put first on PATH, so they are found before any installed mail tools.
    Put(bin + "/xdg-email", "#!/bin/sh\nexit 1\n");
    ASSERT_EQ(chmod((bin + "/xdg-email").c_str(), 0700), 0);
    // The desktop names a mail program, which then gives up.
    Put(bin + "/xdg-mime", "#!/bin/sh\necho mail.desktop\n");
    ASSERT_EQ(chmod((bin + "/xdg-mime").c_str(), 0700), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    EXPECT_FALSE(c.archive.Send());
    EXPECT_EQ(c.page.messages, std::vector<int>{kMsgSendAttachment});

    // No mail program at all: the mail is kept in the documents folder and the box names it;
    // the mail program's stand-in (which would reach the web browser) is not started.
    c.page.messages.clear();
    Put(bin + "/xdg-mime", "#!/bin/sh\n");
    // An empty xdg-mime answer means no mail program. The xdg-email script would create "started",
    // so that file's absence proves it never ran.
    Put(bin + "/xdg-email", "#!/bin/sh\ntouch '" + c.dir.file("started") + "'\n");
    std::vector<std::string> boxes;
    // Records each box's text and answers OK, so Send never waits on a real dialog.
    platform::win::SetMessageBoxResponder([&](const platform::win::MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return platform::win::IDOK;
    });
    EXPECT_TRUE(c.archive.Send());
    // The responder and PATH are restored before the assertions below, which can return early.
    platform::win::SetMessageBoxResponder(nullptr);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(c.page.messages.empty());
    EXPECT_FALSE(Exists(c.dir.file("started")));
    ASSERT_EQ(boxes.size(), 1u);
    const std::string documents = platform::io::DocumentsFolder() + "/";
    const size_t at = boxes[0].find(documents);
    ASSERT_NE(at, std::string::npos) << boxes[0];
    // The saved mail's path runs from the documents folder to the next newline. Without a newline,
    // find gives npos, npos - at is huge, and substr takes the rest of the text.
    const std::string saved = boxes[0].substr(at, boxes[0].find('\n', at) - at);
    const std::string kept = RunCommand(std::string(QV_MAIL_PYTHON) + " " + std::getenv("QV_SOURCE_DIR") +
                                        "/platform/mail/tests/parse_mail.py '" + saved + "'");
    EXPECT_NE(kept.find(" WimboCard.cab "), std::string::npos) << kept;
}
