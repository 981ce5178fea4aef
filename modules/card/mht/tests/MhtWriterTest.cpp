/*
 * Checks WriteMht on a small fixed card. Three tests cover its exact bytes against a hand-built
 * archive, a round trip through a mail parser script that decodes every part, and the earlier file
 * staying intact when the header, the page or a part is missing.
 */
#include "modules/card/mht/MhtWriter.h"

#include "../../settings/tests/CardFixture.h"

#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace card::mht;
using namespace cardtest;

namespace {

const std::string kHeader =
    "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_NextPart_Parlamo\"; type=\"text/html\"\r\n"
    "\r\n------=_NextPart_Parlamo\r\nContent-Type: text/html; charset=\"iso-8859-1\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n";

// Built to hit quoted-printable edge cases: a blank before a line end, a line starting with a dot,
// "=", the bytes 0xE9 and 0x1A, and a line of 100 characters.
const std::string kPage = "<html>\r\nblank at the end \r\n.dot first\r\na=b caf\xE9\x1A\r\n" + std::string(100, 'x') +
                          "\r\n</html>";

// Two lower-case hex digits per byte, to compare against the parser's output.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

// Part sizes of 0 to 3 bytes cover every base64 padding case, and 58 bytes force a second base64
// line. Only "b.GIF" gets a Content-ID, and its upper-case extension checks the case-blind type.
struct Archive {
    platform::io::PrivateTempDir dir;
    std::vector<MhtPart> parts;
    std::vector<std::string> sources;
    Archive() {
        EXPECT_TRUE(dir.Create("mht-"));
        Put(dir.file("header.ini"), kHeader);
        Put(dir.file("page.htm"), kPage);
        const struct {
            const char* name;
            std::string bytes;
        } files[] = {
            {"a.jpg", ""}, {"b.GIF", "A"}, {"c.mid", "AB"}, {"d.png", "ABC"}, {"e.js", std::string(58, '\xFF')},
        };
        for (const auto& f : files) {
            Put(dir.file(f.name), f.bytes);
            parts.push_back({dir.file(f.name), std::string("file:///card/") + f.name,
                             std::string(f.name) == "b.GIF" ? "b@card" : ""});
            sources.push_back(f.bytes);
        }
    }
};

}  // namespace

TEST(MhtWriter, FixedCardGivesTheGoldenArchive) {
    Archive a;
    ASSERT_TRUE(WriteMht(a.dir.file("header.ini"), a.dir.file("page.htm"), a.parts, a.dir.file("card.mht")));
    const std::string part = "\r\n\r\n------=_NextPart_Parlamo\r\nContent-Type: ";
    // The trailing blank is kept by a soft break, the leading dot becomes "=2E", "=" becomes
    // "=3D", and the 100 x's split into 72 and 28. The page ends in "=" with no line end, and the
    // empty "a.jpg" has no body at all.
    const std::string golden =
        kHeader + "<html>\r\nblank at the end =\r\n\r\n=2Edot first\r\na=3Db caf=E9=1A\r\n" + std::string(72, 'x') +
        "=\r\n" + std::string(28, 'x') + "\r\n</html>=" +
        part + "image/jpeg\r\nContent-Transfer-Encoding: base64\r\nContent-Location:file:///card/a.jpg\r\n\r\n" +
        part + "image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <b@card>\r\nContent-Location:file:///card/b.GIF\r\n\r\nQQ==" +
        part + "audio/mid\r\nContent-Transfer-Encoding: base64\r\nContent-Location:file:///card/c.mid\r\n\r\nQUI=" +
        part + "image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location:file:///card/d.png\r\n\r\nQUJD" +
        part + "application/octet-stream\r\nContent-Transfer-Encoding: base64\r\nContent-Location:file:///card/e.js\r\n\r\n" +
        std::string(76, '/') + "\r\n/w==" + "\r\n\r\n------=_NextPart_Parlamo--\r\n";
    EXPECT_EQ(Get(a.dir.file("card.mht")), golden);
}

TEST(MhtWriter, EmailParserSeesEveryPartAsItsSource) {
    Archive a;
    ASSERT_TRUE(WriteMht(a.dir.file("header.ini"), a.dir.file("page.htm"), a.parts, a.dir.file("card.mht")));
    FILE* p = popen((std::string(QV_MAIL_PYTHON) + " parse_mht.py '" + a.dir.file("card.mht") + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string seen;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) seen.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << seen;
    // The page part has no location ("-") because the header gives none. Each part must decode to
    // exactly its source bytes, and the page must come back without an added line end.
    std::string expected = "top multipart/related ----=_NextPart_Parlamo\npart text/html - " + Hex(kPage) + "\n";
    const char* types[] = {"image/jpeg", "image/gif", "audio/mid", "image/png", "application/octet-stream"};
    for (size_t i = 0; i < a.parts.size(); ++i)
        expected += std::string("part ") + types[i] + " " + a.parts[i].url + " " + Hex(a.sources[i]) + "\n";
    EXPECT_EQ(seen, expected);
}

TEST(MhtWriter, FailedWriteKeepsTheEarlierFile) {
    const struct {
        const char* name;
        const char* header;
        const char* page;
        bool missingPart;
    } cases[] = {
        {"no header", "nothing.ini", "page.htm", false},
        {"no page", "header.ini", "nothing.htm", false},
        {"missing part", "header.ini", "page.htm", true},
    };
    for (const auto& c : cases) {
        Archive a;
        Put(a.dir.file("card.mht"), "earlier archive");
        // The missing part comes after the valid ones, so the failure happens after writing has
        // begun.
        if (c.missingPart) a.parts.push_back({a.dir.file("gone.jpg"), "file:///card/gone.jpg", ""});
        std::string error;
        EXPECT_FALSE(WriteMht(a.dir.file(c.header), a.dir.file(c.page), a.parts, a.dir.file("card.mht"), &error))
            << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(Get(a.dir.file("card.mht")), "earlier archive") << c.name;
    }
}
