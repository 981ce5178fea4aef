// Starting programs: arguments reach the program as they are (no shell), the working
// folder, missing programs, and the recorder tests use instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/io/TempDir.h"
#include "platform/win/process/Opener.h"
#include "platform/win/process/ProcessLauncher.h"
#include "platform/win/registry/Registry.h"
#include "platform/tests/ScopedEnv.h"

using namespace platform::win;

namespace {

TEST(Process, ArgumentsAreNotReadByAShell) {
    platform::io::PrivateTempDir tmp;
    ASSERT_TRUE(tmp.Create("spawn"));
    // Each shell sign here would act if a shell read the line: "; touch hacked" would make a file
    // named "hacked". Passed as one argument, it makes touch create a single file whose name is
    // the whole string, which the two access checks below confirm.
    std::string odd = "a b; touch hacked $(id) `x` *";
    int pid = 0;
    std::string err;
    ASSERT_TRUE(StartProcess({{"touch", odd}, tmp.path()}, &pid, &err)) << err;
    EXPECT_EQ(WaitProcess(pid), 0);
    EXPECT_EQ(access(tmp.file(odd).c_str(), F_OK), 0);
    EXPECT_NE(access(tmp.file("hacked").c_str(), F_OK), 0);
    // The second field of the request is the working folder; it is left empty here. WaitProcess
    // gives back the exit status, and false exits with 1.
    ASSERT_TRUE(StartProcess({{"false"}, {}}, &pid, &err));
    EXPECT_EQ(WaitProcess(pid), 1);
    EXPECT_FALSE(StartProcess({{"no-such-program-here"}, {}}, &pid, &err));
    EXPECT_NE(err.find("not found"), std::string::npos);
    // A request with no program at all is refused.
    EXPECT_FALSE(StartProcess({{}, {}}, &pid, &err));
}

TEST(Process, RecorderTakesTheRequests) {
    // r is taken before ownership passes to SetProcessLauncher, so the test can still read the
    // requests.
    auto rec = std::make_unique<RecordingLauncher>();
    RecordingLauncher* r = rec.get();
    SetProcessLauncher(std::move(rec));
    EXPECT_TRUE(OpenDocument("/home/u/Documents/card.tps"));
    EXPECT_TRUE(OpenDocument("-rf name.txt"));
    // Only the next request fails, and its message comes back through err.
    r->failNext("refused");
    std::string err;
    EXPECT_FALSE(OpenDocument("x", &err));
    EXPECT_EQ(err, "refused");
    // Of the five calls, three are recorded: the two that succeed, and "x", which reached the
    // recorder and failed there. The empty name is refused before any request is made.
    EXPECT_FALSE(OpenDocument(""));
    auto reqs = r->requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].argv, (std::vector<std::string>{"xdg-open", "/home/u/Documents/card.tps"}));
    // A name that starts with '-' is sent as "./-rf name.txt", so xdg-open cannot take it for an
    // option.
    EXPECT_EQ(reqs[1].argv, (std::vector<std::string>{"xdg-open", "./-rf name.txt"}));
    SetProcessLauncher(nullptr);
}

// Runs a test with a recording launcher and a private registry.
class Opener : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("opener"));
        // QV_REGISTRY_DIR points the registry at this test's temporary folder, so keys written by
        // SetClassesDefault stay private to the test.
        env.Set("QV_REGISTRY_DIR", tmp.path());
        auto rec = std::make_unique<RecordingLauncher>();
        recorder = rec.get();
        SetProcessLauncher(std::move(rec));
    }
    void TearDown() override {
        SetProcessLauncher(nullptr);
        env.Restore();
    }
    testenv::Env env;
    // Creates the key under HKEY_CLASSES_ROOT if needed and sets its default (unnamed) value. The
    // size passed counts the terminating nul.
    static void SetClassesDefault(const char* key, const char* value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    // Gives the argv of the latest request, or an empty vector when nothing was started.
    std::vector<std::string> Started() {
        auto reqs = recorder->requests();
        return reqs.empty() ? std::vector<std::string>{} : reqs.back().argv;
    }
    platform::io::PrivateTempDir tmp;
    RecordingLauncher* recorder = nullptr;
};

// Internet shortcut files open the address they hold; files without one, or with an
// address that is not a web address, are refused with the reason and start nothing.
TEST_F(Opener, UrlFiles) {
    struct Case {
        const char* name;
        // opened is nullptr when a refusal is expected; reason must then appear somewhere in the
        // error text.
        const char* text;  // nullptr: no such file
        const char* opened;
        const char* reason;
    };
    for (const Case& c : {
             // The SITE.URL case shows the rules: section and key names match without regard to
             // case, spaces around '=' and quotes around the value are dropped, and a URL= line in
             // another section is ignored.
             Case{"site.url", "[InternetShortcut]\r\nURL=https://example.org/a?b=1\r\n", "https://example.org/a?b=1", ""},
             Case{"SITE.URL", "[other]\nURL=x\n[internetshortcut]\nurl = \"mailto:a@example.org\"\n", "mailto:a@example.org", ""},
             Case{"none.url", "[InternetShortcut]\nIconIndex=0\n", nullptr, "no URL= in [InternetShortcut]"},
             Case{"script.url", "[InternetShortcut]\nURL=javascript:alert(1)\n", nullptr, "not a web address"},
             Case{"local.url", "[InternetShortcut]\nURL=file:///bin/sh\n", nullptr, "not a web address"},
             Case{"spaced.url", "[InternetShortcut]\nURL=http://a b\n", nullptr, "not a web address"},
             Case{"missing.url", nullptr, nullptr, "missing.url"},
         }) {
        if (c.text) std::ofstream(tmp.file(c.name), std::ios::binary) << c.text;
        // The count taken before the call is how a refusal is shown to have started nothing.
        const size_t before = recorder->requests().size();
        std::string error;
        EXPECT_EQ(OpenDocument(tmp.file(c.name), &error), c.opened != nullptr) << c.name << ": " << error;
        if (c.opened) {
            EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open", c.opened})) << c.name;
        } else {
            EXPECT_EQ(recorder->requests().size(), before) << c.name;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        }
    }
    std::string error;
    // An address starting with '-' is refused, while an upper-case scheme is accepted and passed
    // on unchanged.
    EXPECT_FALSE(OpenUrl("-n http://x", &error));
    EXPECT_TRUE(OpenUrl("HTTP://example.org/"));
    EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open", "HTTP://example.org/"}));
}

// Pages go to the ".htm" open command of the registry stand-in when it has a "%1" token,
// else (or when that program cannot be started) to xdg-open.
TEST_F(Opener, PagesInTheBrowser) {
    const std::string page = "/home/u/My Pages/getting_started.htm";
    EXPECT_TRUE(OpenInBrowser(page));
    EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open", page}));

    SetClassesDefault(".htm", "htmlfile");
    // The quoted program path stays one argument even with its space, "%1" becomes the page, and
    // the remaining words become separate arguments.
    SetClassesDefault("htmlfile\\shell\\open\\command", "\"/opt/My Browser/browser\" --new-window %1 -x");
    EXPECT_TRUE(OpenInBrowser(page));
    EXPECT_EQ(Started(), (std::vector<std::string>{"/opt/My Browser/browser", "--new-window", page, "-x"}));
    EXPECT_TRUE(OpenInBrowser("-page.htm"));
    EXPECT_EQ(Started(), (std::vector<std::string>{"/opt/My Browser/browser", "--new-window", "./-page.htm", "-x"}));

    // When the browser cannot be started, the page goes to xdg-open and the call still succeeds.
    recorder->failNext("not found");
    EXPECT_TRUE(OpenInBrowser(page));
    EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open", page}));

    // Without a "%1" token the registry command is not used.
    SetClassesDefault("htmlfile\\shell\\open\\command", "browser --page");
    EXPECT_TRUE(OpenInBrowser(page));
    EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open", page}));
    EXPECT_FALSE(OpenInBrowser(""));
}

}  // namespace
