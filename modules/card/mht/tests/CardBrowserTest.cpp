// A card page and its archive open in a headless browser with no console error, and
// every picture they name is loaded (from the disk, and from the archive).
#include "modules/card/mht/CardArchive.h"
#include "modules/card/page/DirectCardExporter.h"

#include "../../page/tests/CardPageFake.h"
#include "../../../../exportcontrol/pages/tests/TestFiles.h"

#include "album/data/ThumbnailExtractor.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace card::mht;
using namespace card::page;

namespace {

// Unlike the other tests' headers, the page part here has a Content-Location, which MHTML uses as
// the base for the page's relative picture names.
const std::string kHeader =
    "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_NextPart_Parlamo\"; type=\"text/html\"\r\n"
    "\r\n------=_NextPart_Parlamo\r\nContent-Type: text/html; charset=\"iso-8859-1\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: file:///card.htm\r\n\r\n";

// A 1 x 1 red GIF: browsers decode pictures by their bytes, whatever their name says.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                       "\x02\x02\x44\x01\x00;",
                       35);

// Each picture reports itself once the page has loaded; a missing one is a console error.
const std::string kTemplate =
    "<html><head><title>%2</title><style>body{margin:0;background:#fff} img{position:absolute;top:0;width:20px;"
    "height:20px}</style></head><body>\r\n"
    "<img class=p style=\"left:0\" src=\"%BG\"><img class=p style=\"left:40px\" src=\"%PYI\">"
    "<img class=p style=\"left:80px\" src=\"%PEI\"><img class=p style=\"left:120px\" src=\"%SI\">\r\n"
    "<img class=p style=\"left:160px\" src=\"%LD\">\r\n"
    "<script>var over=['%PYO','%PYD','%PEO','%PED','%SO','%SD'];\r\n"
    "for (var i = 0; i < over.length; ++i) { var m = document.createElement('img'); m.className = 'p'; m.src = over[i];"
    " document.body.appendChild(m); }\r\n"
    "window.addEventListener('load', function () { var all = document.querySelectorAll('img.p');"
    " var bad = 0; for (var i = 0; i < all.length; ++i) if (!all[i].complete || all[i].naturalWidth != 1)"
    " { ++bad; console.error('not loaded: ' + all[i].src); }"
    " document.title = 'loaded ' + (all.length - bad) + ' of ' + all.length; });</script>\r\n"
    "</body></html>\r\n";

// Keeps only lines containing ":CONSOLE" from the browser's standard-error log, each ending in a
// newline. A last line without a newline is kept too, because end falls back to log.size().
std::string ConsoleLines(const std::string& log) {
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.find(":CONSOLE") != std::string::npos) out += line + "\n";
        at = end + 1;
    }
    return out;
}

// The page's title after loading, and its console lines; with `shot` a screenshot too.
std::string Title(const platform::io::PrivateTempDir& dir, const std::string& page, std::string& console,
                  const std::string& shot = {}, const std::string& windowSize = "240,60") {
    // The virtual time budget lets the load handler run before the DOM is dumped. With a
    // screenshot, nothing useful is printed, so the caller reads only the console. The profile
    // folder sits inside the private temporary folder, so runs share no browser state.
    const std::string log = dir.file("browser.log");
    const std::string command = std::string(QV_CHROMIUM) +
                                " --headless --no-sandbox --disable-gpu --no-first-run --enable-logging=stderr --v=0"
                                " --virtual-time-budget=3000 --window-size=" + windowSize + " --hide-scrollbars"
                                " --disable-background-networking --user-data-dir='" +
                                dir.file("profile") + "' " + (shot.empty() ? "--dump-dom" : "--screenshot='" + shot + "'") +
                                " 'file://" + page + "' 2>'" + log + "'";
    std::string dom;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return dom;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) dom.append(buf, n);
    // A non-zero exit fails the test but still lets the log and output be read.
    EXPECT_EQ(pclose(p), 0) << command;
    console = ConsoleLines(cardtest::Get(log));
    const size_t open = dom.find("<title>"), close = dom.find("</title>");
    // 7 is the length of "<title>". Without a title, the whole output is returned, so a mismatch
    // shows what the browser printed.
    return open == std::string::npos || close == std::string::npos ? dom : dom.substr(open + 7, close - open - 7);
}

// The card's page (temp.htm in the folder `temp`) and its archive ("card.mht"), made as the
// card page makes them.
struct MadeCard {
    // temp is declared first and made by Folder before the generator receives it. The exporter is
    // declared before the generator and archive, which take its address.
    MadeCard(const platform::io::PrivateTempDir& dir, cardtest::FakeCardPage& page)
        : temp(Folder(dir.file("temp"))), generator(page, &exporter, temp), archive(page, generator, &exporter) {}
    static std::string Folder(const std::string& path) {
        cardtest::MakeFolders(path);
        return path;
    }
    ::testing::AssertionResult Make(const platform::io::PrivateTempDir& dir, const cardtest::FakeCardPage& page) {
        // The page is made first, as the card page does, and only then archived.
        if (!generator.RefreshBrowse(false)) return ::testing::AssertionFailure() << "no page: " << exporter.lastError();
        if (!archive.Save(dir.file("card.mht"))) return ::testing::AssertionFailure() << "no archive: " << exporter.lastError();
        // Any message the fake recorded fails the make, even when Save returned true.
        if (!page.messages.empty()) return ::testing::AssertionFailure() << page.messages.size() << " messages";
        return ::testing::AssertionSuccess();
    }
    std::string temp;
    DirectCardExporter exporter;
    CardPageGenerator generator;
    CardArchive archive;
};

}  // namespace

TEST(CardInBrowser, PageAndArchiveShowEveryPicture) {
    if (std::string(QV_CHROMIUM).empty()) GTEST_SKIP() << "no chromium";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cardbrowser-"));
    cardtest::FakeCardPage page(dir.path());
    cardtest::Put(page.in.templatePath, kTemplate);
    cardtest::Put(dir.path() + "/header.ini", kHeader);
    // Every picture the template names gets the same small picture, whatever its extension.
    for (const char* s : {"_play", "_play_o", "_play_d", "_pause", "_pause_o", "_pause_d", "_stop", "_stop_o", "_stop_d"})
        cardtest::Put(dir.path() + "/card/cat1/sunny" + s + ".jpg", kGif);
    cardtest::Put(dir.path() + "/loading.gif", kGif);
    cardtest::Put(page.in.backgroundPath, kGif);
    page.in.musicChosen = false;
    pagestest::Put(page.in.player.modelPath, pagestest::Bytes(3000, 4));
    pagestest::Put(page.in.player.scriptPath, pagestest::MakeScript("px0").bytes);
    MadeCard made(dir, page);
    ASSERT_TRUE(made.Make(dir, page));
    const std::string& temp = made.temp;
    CardPageGenerator& generator = made.generator;

    std::string console;
    // Five pictures are in the markup and six are added by the script, so all 11 must load. Any
    // failure also logs a console error, which the next check catches.
    EXPECT_EQ(Title(dir, temp + "/temp.htm", console), "loaded 11 of 11");
    EXPECT_EQ(console, "");
    // The archive shows its pictures once the staged copies are gone. Browsers run no
    // script of an archive (and say so), so its pictures are looked at on a screenshot.
    generator.Clear();
    Title(dir, dir.file("card.mht"), console, dir.file("shot.png"));
    const std::string blocked = "Blocked script execution in 'file://" + dir.file("card.mht") + "'";
    const size_t at = console.find(blocked);
    ASSERT_NE(at, std::string::npos) << console;
    // The blocked-script line must be the only console line: the first newline is the last
    // character.
    EXPECT_EQ(console.find('\n'), console.size() - 1) << console;
    platform::image::StartImageLibrary();
    platform::image::Picture shot;
    ASSERT_TRUE(platform::image::ReadPictureFile(dir.file("shot.png"), "RGB", shot));
    // Only the five pictures in the markup exist without the script. Each is 20 px wide at left 40
    // * i. Row 10 at x = 40 * i + 10 is inside a picture, and x = 40 * i + 30 is in a white gap.
    // For example, for i = 2 the samples are x = 90 and x = 110.
    for (int i = 0; i < 5; ++i) {
        const size_t px = (size_t(10) * shot.width + size_t(40 * i + 10)) * 3;
        ASSERT_LT(px + 2, shot.pixels.size());
        // The three RGB bytes combined into one number: red is 0xFF0000 and white is 0xFFFFFF.
        EXPECT_EQ(shot.pixels[px] * 65536 + shot.pixels[px + 1] * 256 + shot.pixels[px + 2], 0xFF0000) << "picture " << i;
        const size_t gap = (size_t(10) * shot.width + size_t(40 * i + 30)) * 3;
        EXPECT_EQ(shot.pixels[gap] * 65536 + shot.pixels[gap + 1] * 256 + shot.pixels[gap + 2], 0xFFFFFF) << "gap " << i;
    }
}

// A browser has no player: the shipped card's page and its archive show the face at rest (the
// model's photo, fitted into the head's box) where the head speaks, and say what plays it.
TEST(CardInBrowser, TheShippedCardShowsTheFacesPhotoAndWhatPlaysIt) {
    if (std::string(QV_CHROMIUM).empty()) GTEST_SKIP() << "no chromium";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cardface-"));
    cardtest::FakeCardPage page(dir.path());
    // The shipped birthday card's content, template and background, with a real model and
    // greeting, in a 400 x 300 page.
    const std::string card = std::string(QV_STAGED_DATA) + "/card/birthday/cballoon";
    page.in.contentPath = card + ".cnt";
    page.in.templatePath = card + ".htm";
    page.in.backgroundPath = card + ".jpg";
    page.in.programFolder = QV_STAGED_DATA;
    page.in.musicChosen = false;
    page.in.width = 400;
    page.in.height = 300;
    page.in.player.modelPath = std::string(QV_SOURCE_DIR) + "/data/models/astronaut.tjm";
    page.in.player.scriptPath = std::string(QV_SOURCE_DIR) + "/data/samples/greeting.tps";
    page.in.player.posX = 16;
    page.in.player.posY = 16;
    page.in.player.width = 150;
    page.in.player.height = 180;
    MadeCard made(dir, page);
    ASSERT_TRUE(made.Make(dir, page));
    const std::string& temp = made.temp;
    CardPageGenerator& generator = made.generator;
    const std::string text = cardtest::Get(temp + "/temp.htm");
    // The page must carry this note naming what plays the face.
    EXPECT_NE(text.find("The face speaks in the Parlamo player"), std::string::npos);

    // The photo as the player shows it at rest: fitted into the head's box, centred.
    platform::image::StartImageLibrary();
    const auto face = album::CThumbnailExtractor(180).ModelThumbnail(page.in.player.modelPath);
    ASSERT_TRUE(face.has_value());
    const album::DeviceBitmap fitted = album::CThumbnailExtractor::FitBitmap(*face, 150);  // the box's narrower side
    const std::vector<uint8_t> photo = fitted.ToRgb();
    // The fitted photo is centred in the 150 x 180 box placed at 16, 16. For example, a 150 x 120
    // fit gives left = 16 and top = 16 + 30 = 46.
    const int left = 16 + (150 - fitted.width) / 2, top = 16 + (180 - fitted.height) / 2;
    const auto psnrOf = [&](const std::string& shotPath) {
        platform::image::Picture shot;
        if (!platform::image::ReadPictureFile(shotPath, "RGB", shot)) return -1.0;
        // Above the note at the box's foot, and a little in from the edges.
        double sum = 0;
        size_t n = 0;
        // Rows stop at three quarters of the photo's height and four pixels are left at each edge.
        // A sample that falls outside the screenshot returns -1, which fails the check.
        for (int y = 4; y < fitted.height * 3 / 4; ++y)
            for (int x = 4; x < fitted.width - 4; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t at = (size_t(top + y) * size_t(shot.width) + size_t(left + x)) * 3 + size_t(c);
                    if (at >= shot.pixels.size()) return -1.0;
                    const double d = double(shot.pixels[at]) - double(photo[(size_t(y) * size_t(fitted.width) + size_t(x)) * 3 + size_t(c)]);
                    sum += d * d;
                    ++n;
                }
        // Peak signal-to-noise ratio over the sampled bytes; the tiny term avoids dividing by zero
        // when the two match exactly. Above 24 dB means a mean squared difference below about 259,
        // roughly 16 levels per byte.
        return n == 0 ? -1.0 : 10 * std::log10(255.0 * 255.0 / (sum / double(n) + 1e-9));
    };
    std::string console;
    Title(dir, temp + "/temp.htm", console, dir.file("page.png"), "400,300");
    // The page must log nothing. The archive's console is not checked, because its blocked script
    // is always reported.
    EXPECT_EQ(console, "");
    EXPECT_GT(psnrOf(dir.file("page.png")), 24.0) << "the page does not show the face's photo in the head's box";
    // The staged copies are removed first, so the archive's screenshot can only show its own
    // parts.
    generator.Clear();
    Title(dir, dir.file("card.mht"), console, dir.file("archive.png"), "400,300");
    EXPECT_GT(psnrOf(dir.file("archive.png")), 24.0) << "the archive does not show the face's photo in the head's box";
}
