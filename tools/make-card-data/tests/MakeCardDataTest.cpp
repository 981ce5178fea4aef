#include "modules/card/settings/CardDesign.h"
#include "modules/card/settings/EffectList.h"
#include "modules/card/settings/FileSearch.h"
#include "modules/card/settings/MusicList.h"

#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

using namespace card::settings;

namespace {

std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file under `root` by its relative path, with its bytes.
void ReadTree(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
    DIR* d = opendir((root + relative).c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = relative + "/" + name;
        struct stat st {};
        if (stat((root + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ReadTree(root, path, out);
        else
            out[path] = Get(root + path);
    }
    closedir(d);
}

bool Make(const std::string& out) {
    const std::string command =
        std::string("sh ") + QV_MAKE_CARD_DATA + " '" + out + "' " + QV_SKINGEN + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    std::string said;
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << said;
    return status == 0;
}

}  // namespace

TEST(MakeCardData, TwoRunsGiveTheSameCompleteCards) {
    if (std::string(QV_CONVERT).empty()) GTEST_SKIP() << "no ImageMagick convert";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cardda-"));
    ASSERT_TRUE(Make(dir.file("one")));
    ASSERT_TRUE(Make(dir.file("two")));
    std::map<std::string, std::string> one, two;
    ReadTree(dir.file("one"), "", one);
    ReadTree(dir.file("two"), "", two);
    ASSERT_GT(one.size(), 40u);
    EXPECT_TRUE(one == two) << "two runs differ";
    for (const auto& [name, bytes] : one)
        for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name << " is not lower case";

    const std::string root = dir.file("one");
    const struct {
        const char* card;
        bool complete;
    } cards[] = {{"/card/birthday/balloons.cnt", true}, {"/card/seasons/sunny.cnt", true},
                 {"/card/seasons/winter.cnt", false}};
    for (const auto& c : cards) {
        EXPECT_EQ(IsCompleteCard(root + c.card), c.complete) << c.card;
        const std::string page = one[std::string(c.card).replace(std::string(c.card).size() - 3, 3, "htm")];
        EXPECT_EQ(page.substr(page.size() - 9), "\r\n</html>") << c.card;
        for (const char* placeholder : {"%CW", "%CH", "%BG", "%MID", "%PYI", "%PYO", "%PYD", "%PEI", "%PEO", "%PED",
                                        "%SI", "%SO", "%SD", "%LD", "%2", "%3", "%4", "%5", "%6", "%7", "%script"})
            EXPECT_NE(page.find(placeholder), std::string::npos) << c.card << " lacks " << placeholder;
        CardDesign design;
        ASSERT_TRUE(design.Load(root + std::string(c.card).replace(std::string(c.card).size() - 3, 3, "ini")));
        EXPECT_NE(design.name, "Not found");
    }
    EXPECT_EQ(FindFirstFileOfType(root + "/card", "cnt", FileCheck::Card), root + "/card/birthday/balloons.cnt");

    const MusicList music = MusicList::Load(root + "/music", "march.mid");
    EXPECT_EQ(music.entries.size(), 4u);
    EXPECT_EQ(music.selection, 2u);
    EXPECT_EQ(one["/music/waltz.mid"].substr(0, 4), "MThd");
    const EffectList effects = EffectList::Load(root + "/effect", "bubbles.js");
    ASSERT_EQ(effects.records.size(), 3u);
    EXPECT_EQ(effects.selection, 2u);
    for (const char* effect : {"/effect/snow.js", "/effect/bubbles.js"}) {
        const std::string text = one[effect];
        EXPECT_EQ(text.substr(text.size() - 11), "\r\n</script>") << effect;
        for (size_t at = 0; (at = text.find('%', at)) != std::string::npos; ++at) {
            const char next = at + 1 < text.size() ? text[at + 1] : ' ';
            EXPECT_FALSE((next >= '1' && next <= '9') || (next >= 'a' && next <= 'j')) << effect << " at " << at;
        }
    }
    const std::string header = one["/header.ini"];
    EXPECT_NE(header.find("boundary=\"----=_NextPart_Parlamo\""), std::string::npos);
    EXPECT_EQ(header.substr(header.size() - 4), "\r\n\r\n");
    EXPECT_EQ(one["/loading.gif"].substr(0, 6), "GIF89a");
}
