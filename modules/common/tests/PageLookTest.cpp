// Reading what a generated page shows: the card page, the two mail pages as our templates
// write them, and pages that leave parts out or break them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "modules/common/PageLook.h"

using namespace modules;
namespace win = platform::win;

namespace {

// Files are looked up under QV_SOURCE_DIR when it is set, otherwise three folders above the
// working directory.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// Reads the whole file as bytes. If the file cannot be opened, the result is an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shipped mail template with its placeholders filled the way the export control does.
std::string MailPage(const std::string& name) {
    std::string page = Read(Source("data/pages/" + name));
    // Each placeholder is replaced everywhere by searching from the start again. No value contains
    // "%", so the loop always ends.
    const std::pair<const char*, const char*> values[] = {
        {"%script", "o(\"UVZNRg==\");"}, {"%1", "UVZNRg=="}, {"%2", "astronaut.tjm"}, {"%3", "greeting.tps"},
        {"%4", "10"}, {"%5", "20"}, {"%6", "150"}, {"%7", "180"}, {"%8", "0"}, {"%9", "0"}, {"%a", "0"},
        {"%b", "1"}, {"%c", "0"}, {"%d", "0"}, {"%e", "0"}, {"%f", "Arial"}, {"%g", "12"}, {"%h", "0"},
        {"%i", "0"}};
    for (const auto& [key, value] : values)
        for (size_t at; (at = page.find(key)) != std::string::npos;) page.replace(at, std::string(key).size(), value);
    return page;
}

// A card page as the card templates write it, filled.
constexpr const char* kCardPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Happy birthday</title>
<style>
body { margin: 0; background: #ffc0d8; font-family: sans-serif; }
#card { position: relative; width: 400px; height: 300px; background-image: url("/tmp/qv/card bg.jpg"); }
#qvhead { position: absolute; left: 16px; top: 16px; width: 150px; height: 180px; }
#buttons { position: absolute; left: 16px; top: 252px; }
#buttons img { width: 40px; height: 32px; margin-right: 8px; cursor: pointer; }
</style></head>
<body>
<div id="card">
<div id="qvhead" data-model="a.tjm"><img id="loading" src="C:\\Parlamo\\loading.gif" alt=""></div>
<div id="buttons"><img id="play" src="c_play.jpg" alt="Play"><img id="pause" src="file:///cards/c_pause.jpg"><img id="stop" src='\cards\c_stop.jpg'></div>
</div>
<script>var x = "<p>not text</p>";</script>
</body></html>)";

TEST(PageLook, OurPagesAsTheirRecipientsSeeThem) {
    // A page and everything ReadPageLook must find in it. Pictures are compared as "id path
    // left,top,right,bottom" strings.
    struct Case {
        const char* what;
        std::string html;
        win::COLORREF background;
        win::SIZE box;
        std::string boxPicture;
        std::vector<std::string> paragraphs;
        bool hasHead, followsText;
        win::RECT head;
        std::vector<std::string> pictures;  // "id path left,top,right,bottom"
    } cases[] = {
        {"card page", kCardPage, win::RGB(0xFF, 0xC0, 0xD8), {400, 300}, "/tmp/qv/card bg.jpg", {}, true, false,
         {16, 16, 166, 196},
         {"play /pages/c_play.jpg 16,252,56,284", "pause /cards/c_pause.jpg 64,252,104,284",
          "stop /cards/c_stop.jpg 112,252,152,284"}},
        {"mail body (type 1)", MailPage("mhtml.htm"), win::RGB(255, 255, 255), {0, 0}, "",
         {"You have received a talking message: astronaut.tjm speaks greeting.tps.",
          "Open the attached page or container with the player to watch it."},
         true, true, {0, 0, 150, 180}, {}},
        {"mail attachment (type 2): the note is written by script", MailPage("atthtml.htm"), win::RGB(255, 255, 255),
         {0, 0}, "", {}, true, true, {10, 20, 160, 200}, {}},
        {"no head, entities, comment", "<body><!-- <p>hidden</p> --><p>Tom &amp; <b>Jerry</b>&#33;<br>&lt;3</p><p> </p></body>",
         win::RGB(255, 255, 255), {0, 0}, "", {"Tom & Jerry! <3"}, false, false, {}, {}},
        {"cut in the middle of a tag", "<html><style>body{background:#123}</style><p>one</p><div id=\"qvhead\" sty",
         win::RGB(0x11, 0x22, 0x33), {0, 0}, "", {"one"}, true, true, {0, 0, 0, 0}, {}},
        {"unterminated style and paragraph", "<style>#card{width:50px;height:", win::RGB(255, 255, 255), {0, 0}, "",
         {}, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "/pages" is the folder that relative picture paths are resolved against.
        const PageLook look = ReadPageLook(c.html, "/pages");
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.box.cx, c.box.cx);
        EXPECT_EQ(look.box.cy, c.box.cy);
        EXPECT_EQ(look.boxPicture, c.boxPicture);
        EXPECT_EQ(look.paragraphs, c.paragraphs);
        EXPECT_EQ(look.hasHead, c.hasHead);
        // The head rectangle and its placement are checked only when a head was found.
        if (c.hasHead) {
            EXPECT_EQ(look.headFollowsText, c.followsText);
            EXPECT_EQ(look.head.left, c.head.left);
            EXPECT_EQ(look.head.top, c.head.top);
            EXPECT_EQ(look.head.right, c.head.right);
            EXPECT_EQ(look.head.bottom, c.head.bottom);
        }
        std::vector<std::string> pictures;
        for (const PagePicture& p : look.pictures)
            pictures.push_back(p.id + " " + p.path + " " + std::to_string(p.box.left) + "," +
                               std::to_string(p.box.top) + "," + std::to_string(p.box.right) + "," +
                               std::to_string(p.box.bottom));
        EXPECT_EQ(pictures, c.pictures);
    }
}

}  // namespace
