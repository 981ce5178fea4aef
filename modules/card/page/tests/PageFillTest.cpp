/*
 * Tests the text steps of page filling: placeholders replaced by values, with escaping chosen by
 * context, numbered effect picture placeholders, cutting a template after its closing tag, and
 * file URLs.
 */
#include "modules/card/page/PageEscape.h"
#include "modules/card/page/PageFill.h"

#include <gtest/gtest.h>

using namespace card::page;

namespace {

// Values with every button and the background set and music "None", which each case then alters.
PageValues Values() {
    PageValues v;
    v.width = 320;
    v.height = 240;
    v.background = "file:///w/part01.jpg";
    v.music = "None";
    v.play = "file:///w/play.jpg";
    v.playOver = "file:///w/play_o.jpg";
    v.playDown = "file:///w/play_d.jpg";
    v.pause = "file:///w/pause.jpg";
    v.pauseOver = "file:///w/pause_o.jpg";
    v.pauseDown = "file:///w/pause_d.jpg";
    v.stop = "file:///w/stop.jpg";
    v.stopOver = "file:///w/stop_o.jpg";
    v.stopDown = "file:///w/stop_d.jpg";
    v.loading = "file:///w/loading.gif";
    return v;
}

}  // namespace

TEST(PageFill, PlaceholdersTakeTheirValues) {
    PageValues tune = Values();
    // A tune's URL is wrapped in a hidden, looping embed tag; music "None" turns %MID into a
    // single space.
    tune.music = "file:///w/part02.mid";
    PageValues unset = Values();
    unset.background.clear();
    unset.music.clear();
    // A background with quotes, angle brackets, an ampersand and a percent sign shows both
    // escapings: HTML entities in an attribute or text, and \x hex escapes inside a script, with
    // entities used again once the script closes (either case of the tag is recognised).
    PageValues odd = Values();
    odd.background = "file:///w/a'b\"<c>&%41.jpg";
    const struct {
        const char* name;
        PageValues values;
        std::string in, out;
    } cases[] = {
        {"sizes", Values(), "<td width=%CW height=%CH>", "<td width=320 height=240>"},
        {"buttons", Values(), "%PYI %PYO %PYD %PEI %PEO %PED %SI %SO %SD %LD",
         "file:///w/play.jpg file:///w/play_o.jpg file:///w/play_d.jpg file:///w/pause.jpg file:///w/pause_o.jpg "
         "file:///w/pause_d.jpg file:///w/stop.jpg file:///w/stop_o.jpg file:///w/stop_d.jpg file:///w/loading.gif"},
        {"no music", Values(), "<p>%MID</p>", "<p> </p>"},
        {"music", tune, "<p>%MID</p>",
         "<p><embed src='file:///w/part02.mid' autostart=true loop=true HIDDEN=true></embed></p>"},
        {"template without music", tune, "<p></p>", "<p></p>"},
        {"unset values stay", unset, "%BG %MID", "%BG %MID"},
        {"player placeholders stay", Values(), "%1 %2 %script %cw", "%1 %2 %script %cw"},
        {"attribute", odd, "<body background=\"%BG\">",
         "<body background=\"file:///w/a&#39;b&quot;&lt;c&gt;&amp;&#37;41.jpg\">"},
        {"script", odd, "<SCRIPT>var b='%BG';</SCRIPT>%BG",
         "<SCRIPT>var b='file:///w/a\\x27b\\x22\\x3Cc\\x3E\\x26\\x2541.jpg';</SCRIPT>"
         "file:///w/a&#39;b&quot;&lt;c&gt;&amp;&#37;41.jpg"},
        {"music in a script", tune, "<script>m=\"%MID\"</script>",
         "<script>m=\"\\x3Cembed src=\\x27file:///w/part02.mid\\x27 autostart=true loop=true HIDDEN=true\\x3E\\x3C/"
         "embed\\x3E\"</script>"},
    };
    // Placeholders are case-sensitive and limited to the card's own set, so %cw and the player's
    // %1, %2 and %script pass through; an empty value leaves its placeholder as is.
    for (const auto& c : cases) EXPECT_EQ(FillCardTemplate(c.in, c.values), c.out) << c.name;
}

TEST(PageFill, EffectPicturesAreWholeNumbers) {
    std::vector<std::string> urls;
    for (int i = 0; i < 11; ++i) urls.push_back("file:///w/p" + std::to_string(i) + ".gif");
    std::string script = "<script>var p=[";
    // Placeholders run from %JP10 down, checking that %JP1 does not take the start of %JP10. %JP11
    // has no URL (only 0 to 10 exist), and %JP and %JPx have no number, so all three stay.
    for (int i = 10; i >= 0; --i) script += "'%JP" + std::to_string(i) + "',";
    script += "'%JP11','%JP','%JPx'];</script>";
    std::string expected = "<script>var p=[";
    for (int i = 10; i >= 0; --i) expected += "'file:///w/p" + std::to_string(i) + ".gif',";
    expected += "'%JP11','%JP','%JPx'];</script>";
    EXPECT_EQ(FillEffectScript(script, urls), expected);

    // A missing picture leaves its placeholder; outside a script the URL is an attribute.
    EXPECT_EQ(FillEffectScript("<script>a='%JP0';b='%JP1'</script><img src=\"%JP0\">", {"file:///w/a'.gif", ""}),
              "<script>a='file:///w/a\\x27.gif';b='%JP1'</script><img src=\"file:///w/a&#39;.gif\">");
}

TEST(PageFill, TextIsCutAfterItsClosingTag) {
    const struct {
        std::string in, out;
    } texts[] = {
        {std::string("<html></html>\r\n\r\n  \0junk", 24), "<html></html>"},
        {"<html><body></body></html>extra", "<html><body></body></html>"},
        {"<html></html>", "<html></html>"},
        {"no tags", "no tags"},
        {"<x", "<x"},
    };
    for (const auto& t : texts) EXPECT_EQ(CutAfterClosingTag(TemplateText(t.in)), t.out) << t.in;
    // CutAfterLastBracket keeps the text up to its last '>'.
    EXPECT_EQ(CutAfterLastBracket("<a>b</a>\r\n tail"), "<a>b</a>");
}

TEST(PageFill, FileUrlsEscapeWhatUrlsCannotHold) {
    EXPECT_EQ(FileUrl("/tmp/qvtmp-Ab1/cardwork-x/part01.jpg"), "file:///tmp/qvtmp-Ab1/cardwork-x/part01.jpg");
    // A space, a percent sign and a hash are percent-encoded; slashes stay.
    EXPECT_EQ(FileUrl("/a b/%c#d"), "file:///a%20b/%25c%23d");
}
