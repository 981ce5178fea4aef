#include "exportcontrol/mail/MailSender.h"
#include "exportcontrol/mail/MapiMail.h"
#include "exportcontrol/pages/ContainerPack.h"
#include "exportcontrol/pages/EncodeText.h"

#include "../../pages/tests/TestFiles.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/process/ProcessLauncher.h"
#include "platform/win/WinMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

using namespace exportcontrol::mail;
using namespace pagestest;

namespace {

// Runs a shell command and returns all it printed; a nonzero exit is reported as a test failure
// naming the command and output, but the output is still returned. If popen fails, the result is
// empty.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command << "\n" << out;
    return out;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // Names starting with '.' are skipped, which drops "." and ".." as well as hidden files; each
    // result is a full path.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(folder + "/" + e->d_name);
        closedir(d);
    }
    return names;
}

// Bit-at-a-time CRC printed as eight lowercase hex digits; the expected attachment lines compare
// it with the checksum the mail parser prints for a part, so both must compute the same value.
std::string Crc(const std::vector<uint8_t>& v) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : v) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc ^ 0xFFFFFFFFu);
    return hex;
}

struct MailFixture : ::testing::Test {
    void SetUp() override {
        // Every path the test uses, including the drop folder and the redirected data folder,
        // lives inside this private folder.
        ASSERT_TRUE(dir.Create("mail-"));
        drop = dir.file("drop");
        ASSERT_EQ(mkdir(drop.c_str(), 0700), 0);
        // With the drop variable set, each mail is written as an .eml into `drop` instead of
        // reaching a mail program; tests of the desktop path unset it first.
        setenv(kMailDropVariable, drop.c_str(), 1);
        // Drafts go to the user's data folder: this test's own.
        const char* data = std::getenv("XDG_DATA_HOME");
        // An empty old value is treated as unset, so TearDown unsets the variable rather than
        // restoring an empty one.
        oldData = data ? data : "";
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        Put(dir.file("Hello.tjm"), Bytes(300, 4));
        Put(dir.file("Hello.tps"), MakeScript("px0").bytes);
        request.page.tjmPath = dir.file("Hello.tjm");
        request.page.tpsPath = dir.file("Hello.tps");
        request.page.installFolder = QV_PAGE_TEMPLATES;
        // The sizes written here are the ones the expected attachment lines check: 900 bytes for
        // the program package and 700 for the exported frame.
        request.packagers.packExe = [](const std::string& path) {
            return platform::io::WriteFileAtomically(path, Bytes(900, 1));
        };
        request.packagers.exportFrame = [](const std::string& path) {
            return platform::io::WriteFileAtomically(path, Bytes(700, 2));
        };
        // Stands in for the cabinet writer: the inner name, a NUL, then the bytes.
        request.packagers.writeCabinet = [](const std::string& source, const std::string& inner,
                                            const std::string& cab) {
            // Output is the inner name, one NUL, then the source bytes; so a cabinet around the
            // 900-byte Hello.exe is 9 + 1 + 900 = 910 bytes, the size the tests expect.
            std::vector<uint8_t> data(inner.begin(), inner.end()), bytes;
            data.push_back(0);
            if (!platform::io::ReadFileBytes(source, bytes)) return false;
            data.insert(data.end(), bytes.begin(), bytes.end());
            return platform::io::WriteFileAtomically(cab, data);
        };
    }
    void TearDown() override {
        // PATH is only touched if FakeDesktop ran in this test.
        if (pathChanged) setenv("PATH", oldPath.c_str(), 1);
        unsetenv(kMailDropVariable);
        if (oldData.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    }
    std::string oldData;
    // A folder first in PATH for stand-ins of the desktop's programs; its xdg-mime names
    // `mailProgram` as the handler of every type (none when empty).
    std::string FakeDesktop(const std::string& mailProgram) {
        const std::string bin = dir.file("bin");
        mkdir(bin.c_str(), 0700);
        // An empty script prints nothing, which the code under test sees as no mail program for
        // any type.
        PutProgram(bin + "/xdg-mime", mailProgram.empty() ? "" : "echo " + mailProgram + "\n");
        // PATH is prepended only on the first call, so the original value saved for TearDown is
        // never one that already holds `bin`.
        if (!pathChanged) {
            oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
            setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
            pathChanged = true;
        }
        return bin;
    }
    static void PutProgram(const std::string& path, const std::string& script) {
        Put(path, "#!/bin/sh\n" + script);
        ASSERT_EQ(chmod(path.c_str(), 0700), 0);
    }
    std::string oldPath;
    bool pathChanged = false;
    // The one mail in the drop folder as Python's email package reads it; removed.
    std::string DroppedMail() {
        // Exactly one mail is expected per send; the file is removed after parsing so the next
        // case in a loop again starts with an empty drop folder.
        const auto files = FilesIn(drop);
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1) return {};
        const std::string parsed = RunCommand(std::string(QV_MAIL_PYTHON) + " " + QV_MAIL_PARSER + " '" + files[0] + "'");
        unlink(files[0].c_str());
        return parsed;
    }
    // Builds the same layout as the writeCabinet stub in SetUp, so expected cabinet sizes and
    // checksums can be computed without running it.
    std::vector<uint8_t> Cabbed(const std::string& inner, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> data(inner.begin(), inner.end());
        data.push_back(0);
        data.insert(data.end(), bytes.begin(), bytes.end());
        return data;
    }
    platform::io::PrivateTempDir dir;
    std::string drop;
    MailRequest request;
};

}  // namespace

TEST_F(MailFixture, DroppedMailsCarryTheirAttachments) {
    // The page attached is the filled "atthtml.htm"; its bytes are checked by name and size.
    const struct {
        int type, packType;
        std::string attachmentLine;  // the last line: the attachment
        bool htmlBody;
    } cases[] = {
        {3, 0, "part application/octet-stream Hello.exe 900 " + Crc(Bytes(900, 1)), false},
        {3, 1, "part application/octet-stream Hello.cab 910 " + Crc(Cabbed("Hello.exe", Bytes(900, 1))), false},
        {4, 0, "part application/octet-stream Hello.exe 700 " + Crc(Bytes(700, 2)), false},
        {4, 1, "part application/octet-stream Hello.cab 710 " + Crc(Cabbed("Hello.exe", Bytes(700, 2))), false},
        {0, 0, "part application/octet-stream Hello.html", false},
        {0, 1, "part application/octet-stream Hello.cab", false},
        {1, 0, "part application/octet-stream Hello.qvm", true},
        {1, 1, "part application/octet-stream Hello.cab", true},
    };
    for (const auto& c : cases) {
        MailSender sender;
        request.type = c.type;
        request.packType = c.packType;
        ASSERT_TRUE(sender.SendMail(request)) << c.type << "/" << c.packType;
        const std::string parsed = DroppedMail();
        EXPECT_EQ(parsed.find("defect"), std::string::npos) << parsed;
        EXPECT_NE(parsed.find("subject <none>\nunsent 1\n"), std::string::npos) << parsed;
        // The attachment is expected to be the last part of the mail.
        const size_t last = parsed.rfind("\npart ");
        ASSERT_NE(last, std::string::npos) << parsed;
        EXPECT_EQ(parsed.substr(last + 1, c.attachmentLine.size()), c.attachmentLine) << parsed;
        if (c.htmlBody) {
            // Type 1 mails carry a multipart/alternative body: a 15-byte plain text ("Parlamo
            // message") followed by the HTML part.
            EXPECT_NE(parsed.find("multipart multipart/alternative\npart text/plain - 15 " +
                                  Crc(std::vector<uint8_t>{'P', 'a', 'r', 'l', 'a', 'm', 'o', ' ', 'm', 'e', 's',
                                                           's', 'a', 'g', 'e'}) +
                                  "\npart text/html"),
                      std::string::npos)
                << parsed;
        } else {
            // The other types have a plain text body of one space, directly followed by the
            // attachment part.
            EXPECT_NE(parsed.find("part text/plain - 1 " + Crc({' '}) + "\npart application"), std::string::npos)
                << parsed;
        }
    }
}

TEST_F(MailFixture, Subjects) {
    const struct {
        std::string subject, line;
    } cases[] = {
        {"", "subject <none>"},
        {"Hi", "subject Hi"},
        {"Grüße 😀", "subject Grüße 😀"},
        {"Hi\r\nBcc: a@example.com", "subject Hi  Bcc: a@example.com"},
    };
    for (const auto& c : cases) {
        MailSender sender;
        request.type = 0;
        request.subject = c.subject;
        ASSERT_TRUE(sender.SendMail(request));
        const std::string parsed = DroppedMail();
        EXPECT_NE(parsed.find("\n" + c.line + "\n"), std::string::npos) << parsed;
        EXPECT_EQ(parsed.find("bcc"), std::string::npos) << parsed;
    }
}

TEST_F(MailFixture, FailuresAnswerFalse) {
    const struct {
        const char* name;
        int type, packType;
        std::function<void(MailRequest&)> spoil;
    } cases[] = {
        {"no package builder", 3, 0, [](MailRequest& r) { r.packagers.packExe = nullptr; }},
        {"package not built", 4, 0, [](MailRequest& r) { r.packagers.exportFrame = [](const std::string&) { return false; }; }},
        {"cabinet not written", 0, 1, [](MailRequest& r) { r.packagers.writeCabinet = nullptr; }},
        {"script not a script", 0, 0, [&](MailRequest& r) { r.page.tpsPath = r.page.tjmPath; }},
        {"no templates", 1, 0, [](MailRequest& r) { r.page.installFolder = "/nonexistent"; }},
    };
    // Each case copies the fixture request and breaks exactly one input, so the failure comes from
    // that input alone; a failed send must leave nothing in the drop folder.
    for (const auto& c : cases) {
        MailRequest r = request;
        r.type = c.type;
        r.packType = c.packType;
        c.spoil(r);
        MailSender sender;
        EXPECT_FALSE(sender.SendMail(r)) << c.name;
        EXPECT_TRUE(FilesIn(drop).empty()) << c.name;
    }
}

TEST_F(MailFixture, StubMailProgramGetsTheArguments) {
    unsetenv(kMailDropVariable);
    const std::string bin = FakeDesktop("mail.desktop"), log = dir.file("argv.txt");
    PutProgram(bin + "/xdg-email", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log +
                                       "'\nfor a in \"$@\"; do case \"$a\" in /*) cat \"$a\" > \"$a.seen\";; esac; done\n");
    std::string attached;
    {
        MailSender sender;
        request.type = 3;
        request.subject = "Hi\nthere";
        ASSERT_TRUE(sender.SendMail(request));
        // xdg-email may run after SendMail returns: waits up to 500 × 10 ms = 5 s for the log,
        // then 100 ms more so it is complete.
        for (int i = 0; i < 500 && !Exists(log); ++i) usleep(10000);
        usleep(100000);
        const std::string argv = GetText(log);
        // The newline in "Hi\nthere" arrives as a space, and the body is a single space.
        const std::string head = "--utf8\n--subject\nHi there\n--body\n \n--attach\n";
        EXPECT_EQ(argv.substr(0, head.size()), head) << argv;
        // What follows "--attach" is the attachment path, minus the trailing newline from printf.
        attached = argv.substr(head.size(), argv.size() - head.size() - 1);
        EXPECT_EQ(attached.substr(attached.rfind('/') + 1), "Hello.exe");
        EXPECT_EQ(Get(attached + ".seen"), Bytes(900, 1));
    }
    // The mail program may read the attachment after the host has ended.
    EXPECT_EQ(attached.rfind(dir.file("data/talkinghead/drafts/"), 0), 0u) << attached;
    EXPECT_EQ(Get(attached), Bytes(900, 1));
}

TEST_F(MailFixture, MailProgramThatGivesUpFailsTheMail) {
    unsetenv(kMailDropVariable);
    const std::string bin = FakeDesktop("mail.desktop");
    Put(dir.file("a.cab"), Bytes(10, 1));
    // A nonzero exit of xdg-email must make ShowMessage answer false; exit 0 must make it answer
    // true.
    for (const int status : {1, 0}) {
        PutProgram(bin + "/xdg-email", "exit " + std::to_string(status) + "\n");
        CMapiMail mail(true);
        ASSERT_TRUE(mail.Logon(nullptr, 0x31) && mail.CreateMessage() && mail.SetPlainBody(" ") &&
                    mail.AddAttachment("a.cab", dir.file("a.cab")));
        EXPECT_EQ(mail.ShowMessage(nullptr), status == 0) << status;
    }
}

TEST_F(MailFixture, WithoutAMailProgramTheMailIsSavedAndTheUserTold) {
    unsetenv(kMailDropVariable);
    const std::string bin = FakeDesktop(""), started = dir.file("started.txt");
    // With no mail program these would only reach the web browser.
    for (const char* program : {"xdg-email", "xdg-open"})
        PutProgram(bin + "/" + program, std::string("echo ") + program + " >> '" + started + "'\n");
    std::vector<platform::win::MessageBoxRecord> boxes;
    // Records every message box instead of showing it, answering OK.
    platform::win::SetMessageBoxResponder([&](const platform::win::MessageBoxRecord& box) {
        boxes.push_back(box);
        return platform::win::IDOK;
    });
    const struct {
        int type;
        const char* attachment;
    } cases[] = {{0, " Hello.html "}, {1, " Hello.qvm "}, {3, " Hello.exe "}};
    for (const auto& c : cases) {
        boxes.clear();
        std::string saved;
        {
            MailSender sender;
            request.type = c.type;
            EXPECT_TRUE(sender.SendMail(request)) << c.type;
            saved = sender.savedMail();
        }
        // The saved mail must be in the documents folder, and the single box must name that path
        // and say no mail program took it.
        EXPECT_EQ(saved.rfind(platform::io::DocumentsFolder() + "/", 0), 0u) << saved;
        ASSERT_EQ(boxes.size(), 1u) << c.type;
        EXPECT_NE(boxes[0].text.find(saved), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("No mail program"), std::string::npos) << boxes[0].text;
        // The saved mail outlives the sender and carries the attachment.
        const std::string parsed = RunCommand(std::string(QV_MAIL_PYTHON) + " " + QV_MAIL_PARSER + " '" + saved + "'");
        EXPECT_NE(parsed.find(c.attachment), std::string::npos) << parsed;
        EXPECT_EQ(parsed.find("defect"), std::string::npos) << parsed;
    }
    // The responder is reset before the last check so a failing assertion cannot leave it
    // installed.
    platform::win::SetMessageBoxResponder(nullptr);
    EXPECT_FALSE(Exists(started)) << Get(started).size();
}

TEST_F(MailFixture, PageLivesUntilTheSenderGoesAndQuitDoesNotEndTheWait) {
    const std::string page = exportcontrol::pages::WorkingFilePath("_qvpk1224.html");
    {
        MailSender sender;
        request.type = 0;
        // A quit message is posted before sending; the send must still succeed, and the quit must
        // still be in the queue afterwards with its code 3, so waiting inside SendMail does not
        // consume it.
        platform::win::PostQuitMessage(3);
        ASSERT_TRUE(sender.SendMail(request));
        // The working page exists while the sender lives and is removed once it is destroyed.
        EXPECT_TRUE(Exists(page));
        EXPECT_EQ(DroppedMail().empty(), false);  // the mail was made although a quit came first
        platform::win::MSG msg;
        ASSERT_TRUE(platform::win::PeekMessage(&msg, nullptr, 0, 0, platform::win::PM_REMOVE));
        EXPECT_EQ(msg.message, platform::win::WM_QUIT);
        EXPECT_EQ(msg.wParam, 3u);
    }
    EXPECT_FALSE(Exists(page));
}

TEST(CMapiMail, AtMostEightAttachments) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("mail-"));
    Put(dir.file("a.bin"), Bytes(3, 1));
    CMapiMail mail(true);
    // AddAttachment fails before CreateMessage.
    EXPECT_FALSE(mail.AddAttachment("a.bin", dir.file("a.bin")));  // no message yet
    ASSERT_TRUE(mail.CreateMessage());
    // Eight attachments are accepted; the ninth fails with kMailAttachmentFailed.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(mail.AddAttachment("n" + std::to_string(i) + ".bin", dir.file("a.bin")));
    EXPECT_FALSE(mail.AddAttachment("n9.bin", dir.file("a.bin")));
    EXPECT_EQ(mail.lastError(), kMailAttachmentFailed);
    CMapiMail other(true);
    ASSERT_TRUE(other.CreateMessage());
    // A missing source file and the name ".." are both refused.
    EXPECT_FALSE(other.AddAttachment("x.bin", dir.file("missing.bin")));
    EXPECT_FALSE(other.AddAttachment("..", dir.file("a.bin")));
}

TEST_F(MailFixture, ExtendedDraftIsOpenedWithTheMailProgram) {
    unsetenv(kMailDropVariable);
    FakeDesktop("mail.desktop");
    // Launches are recorded instead of run; `seen` keeps a pointer to the recorder after ownership
    // moves to the launcher.
    auto recorder = std::make_unique<platform::win::RecordingLauncher>();
    platform::win::RecordingLauncher* seen = recorder.get();
    platform::win::SetProcessLauncher(std::move(recorder));
    std::vector<platform::win::LaunchRequest> requests;
    {
        MailSender sender;
        request.type = 1;
        EXPECT_TRUE(sender.SendMail(request));
        // The requests are copied before the launcher is reset, since after that `seen` may no
        // longer point at a live recorder.
        requests = seen->requests();
        platform::win::SetProcessLauncher(nullptr);
    }
    // The draft outlives the host's sender and its temporary files.
    ASSERT_EQ(requests.size(), 1u);
    // The draft is opened by xdg-open with its path as the only argument, and is read after the
    // sender is gone.
    ASSERT_EQ(requests[0].argv.size(), 2u);
    EXPECT_EQ(requests[0].argv[0], "xdg-open");
    const std::string draft = GetText(requests[0].argv[1]);
    // The draft must begin with the X-Unsent header and carry the page as Hello.qvm.
    EXPECT_EQ(draft.rfind("X-Unsent: 1\r\n", 0), 0u);
    EXPECT_NE(draft.find("filename=\"Hello.qvm\""), std::string::npos);
}
