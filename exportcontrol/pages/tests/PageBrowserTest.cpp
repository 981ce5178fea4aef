// The shipped templates, filled, load in a headless browser: their script runs without a
// console error, and they ask for no other file.
#include "exportcontrol/pages/PageExport.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace exportcontrol::pages;
using namespace pagestest;

namespace {

// What the browser printed as the page's DOM, and what it logged to stderr.
struct Loaded {
    std::string dom, log;
};

Loaded LoadInBrowser(const platform::io::PrivateTempDir& dir, const std::string& page) {
    const std::string log = dir.file("browser.log");
    // The browser prints the loaded page's DOM on stdout and logs its messages, console ones
    // included, to stderr, which goes to a file; its profile lives in the temporary folder. Paths
    // are single-quoted for the shell.
    const std::string command = std::string(QV_CHROMIUM) +
                                " --headless --no-sandbox --disable-gpu --no-first-run --enable-logging=stderr"
                                " --v=0 --user-data-dir='" + dir.file("profile") + "' --dump-dom 'file://" + page +
                                "' 2>'" + log + "'";
    Loaded out;
    FILE* p = popen(command.c_str(), "r");
    // With no process started, both parts stay empty, and the test's DOM check then reports it.
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.dom.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    out.log = GetText(log);
    return out;
}

// The browser's console lines ("...:CONSOLE:..."), one per line.
std::string ConsoleLines(const std::string& log) {
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        // Any line containing ":CONSOLE" counts, so any console message, not only an error, makes
        // the test fail.
        if (line.find(":CONSOLE") != std::string::npos) out += line + "\n";
        at = end + 1;
    }
    return out;
}

}  // namespace

TEST(PageInBrowser, ShippedTemplatesLoadCleanly) {
    // Without a browser path the test is skipped rather than failed.
    if (std::string(QV_CHROMIUM).empty()) GTEST_SKIP() << "no chromium";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("pagebrowser-"));
    Put(dir.file("Hello.tjm"), Bytes(30000, 4));
    Put(dir.file("Hello.tps"), MakeScript("px0").bytes);
    PageInputs in;
    in.tjmPath = dir.file("Hello.tjm");
    in.tpsPath = dir.file("Hello.tps");
    // A font name holding a closing script tag, an ampersand and quotes checks that filled values
    // cannot break the page's script or markup.
    in.settings.fontName = "Sans </script> & \"x\"";
    in.settings.sizeW = 320;
    in.settings.sizeH = 240;
    in.installFolder = QV_PAGE_TEMPLATES;
    ASSERT_TRUE(ExportPreviewMail(in, 0, dir.file("attached.html")));
    ASSERT_TRUE(ExportPreviewMail(in, 1, dir.file("body.html")));
    const struct {
        const char* page;
        const char* shows;
    } cases[] = {
        {"attached.html", "Talking head Hello.tjm with Hello.tps ("},
        {"body.html", "<b>Hello.tjm</b> speaks <b>Hello.tps</b>"},
    };
    for (const auto& c : cases) {
        const std::string text = GetText(dir.file(c.page));
        // The filled page must carry everything itself: none of these markers may appear anywhere
        // in its text.
        for (const char* reference : {"src=", "href=", "url(", "@import"})
            EXPECT_EQ(text.find(reference), std::string::npos) << c.page << " asks for another file: " << reference;
        const Loaded loaded = LoadInBrowser(dir, dir.file(c.page));
        EXPECT_NE(loaded.dom.find(c.shows), std::string::npos) << c.page << "\n" << loaded.dom.substr(0, 2000);
        EXPECT_EQ(ConsoleLines(loaded.log), "") << c.page;
    }
}
