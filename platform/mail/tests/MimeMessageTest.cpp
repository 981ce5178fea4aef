/*
 * Checks the MIME writer against Python's email package. Each message is written, saved in a
 * private temporary folder and read by a parse script whose printed summary is compared with the
 * expected text. The summary lists the headers, subject, draft mark and multipart types, and for
 * each part its type, name, size and CRC-32. Other tests pin the base64 line layout and the
 * folding of long subjects.
 */
#include "platform/mail/MimeMessage.h"

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace platform::mail;

namespace {

// What Python's email package reads from the message.
std::string Parse(const std::string& mime) {
    platform::io::PrivateTempDir dir;
    EXPECT_TRUE(dir.Create("mime-"));
    const std::string path = dir.file("m.eml");
    EXPECT_TRUE(platform::io::WriteFileAtomically(path, std::span<const uint8_t>(
                                                            reinterpret_cast<const uint8_t*>(mime.data()), mime.size())));
    std::string out;
    // The script is named relative to the working directory, the interpreter comes from
    // QV_MAIL_PYTHON, and the file path is passed in single quotes through the shell.
    FILE* p = popen((std::string(QV_MAIL_PYTHON) + " parse_mail.py '" + path + "'").c_str(), "r");
    EXPECT_NE(p, nullptr);
    // When the script cannot start, the output stays empty, so the caller's comparison fails too.
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // A nonzero exit status fails the test and shows what the script printed.
    EXPECT_EQ(pclose(p), 0) << out;
    return out;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // A repeatable pattern that differs by seed, wrapping modulo 256: seed 1 and i 3 give 31 + 9 =
    // 40.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed * 31 + i * i);
    return v;
}

// CRC-32 (the zip polynomial) in hex, as the parser prints it.
std::string Hash(const std::vector<uint8_t>& v) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : v) {
        crc ^= b;
        // One bit at a time: 0u - (crc & 1) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is XORed in only then.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc ^ 0xFFFFFFFFu);
    return hex;
}
std::string Hash(const std::string& s) { return Hash(std::vector<uint8_t>(s.begin(), s.end())); }

}  // namespace

TEST(MimeMessage, PythonReadsWhatWasWritten) {
    // 5000 bytes give many base64 lines, 77 bytes end in a padded group (77 = 25 * 3 + 2), and the
    // empty vector gives a part with no data.
    const auto exe = Bytes(5000, 1), cab = Bytes(77, 2), empty = Bytes(0, 0);
    const std::string html = "<p>Hello</p>\n";
    const struct {
        const char* name;
        MimeMessage m;
        std::string parsed;
    } cases[] = {
        {"text and one attachment, no subject",
         {"", " ", "", {{"Hello.exe", "application/octet-stream", exe}}, false},
         "headers content-type,mime-version\nsubject <none>\nunsent <none>\nmultipart multipart/mixed\n"
         "part text/plain - 1 " + Hash(" ") + "\npart application/octet-stream Hello.exe 5000 " + Hash(exe) + "\n"},
        {"draft with html beside the text",
         {"Hi there", "Parlamo message", html, {{"Hello.qvm", "application/octet-stream", cab}}, true},
         "headers content-type,mime-version,subject,x-unsent\nsubject Hi there\nunsent 1\nmultipart multipart/mixed\n"
         "multipart multipart/alternative\npart text/plain - 15 " + Hash("Parlamo message") + "\npart text/html - 13 " +
             Hash(html) + "\npart application/octet-stream Hello.qvm 77 " + Hash(cab) + "\n"},
        {"subject and names outside ASCII",
         {"Grüße, 😀 " + std::string(60, 'x') + "é", "", "",
          {{"Grüße \"1\".html", "text/html", empty}, {"a;b=c.cab", "application/vnd.ms-cab-compressed", cab}}, false},
         "headers content-type,mime-version,subject\nsubject Grüße, 😀 " + std::string(60, 'x') +
             "é\nunsent <none>\nmultipart multipart/mixed\npart text/plain - 0 " + Hash("") +
             "\npart text/html Grüße \"1\".html 0 " + Hash(empty) + "\npart application/vnd.ms-cab-compressed a;b=c.cab 77 " +
             Hash(cab) + "\n"},
        {"line breaks in the subject add no header",
         {"Hi\r\nBcc: x@example.com\nX-Evil: 1", "t", "", {}, false},
         "headers content-type,mime-version,subject\nsubject Hi  Bcc: x@example.com X-Evil: 1\nunsent <none>\n"
         "multipart multipart/mixed\npart text/plain - 1 " + Hash("t") + "\n"},
    };
    // The empty subject gives no Subject header. A draft adds X-Unsent, and HTML nests a
    // multipart/alternative of text then HTML. The quoted name takes the RFC 2231 form,
    // "a;b=c.cab" stays a quoted name, and CR and LF in a subject become blanks inside the one
    // Subject header.
    for (const auto& c : cases) EXPECT_EQ(Parse(WriteMime(c.m)), c.parsed) << c.name;
}

TEST(MimeMessage, Base64LinesOf76) {
    // 200 bytes give 67 groups, 268 characters: three lines of 76 and one of 40.
    const std::string text = Base64Lines(Bytes(200, 3).data(), 200);
    size_t at = 0, lines = 0;
    for (size_t hit; (hit = text.find("\r\n", at)) != std::string::npos; at = hit + 2, ++lines)
        EXPECT_LE(hit - at, 76u);
    // The text ends right after the last CR LF, so every line, the last included, is terminated.
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(lines, 4u);  // 268 characters
    EXPECT_EQ(Base64Lines(reinterpret_cast<const uint8_t*>("abc"), 3), "YWJj\r\n");
    EXPECT_EQ(Base64Lines(reinterpret_cast<const uint8_t*>("ab"), 2), "YWI=\r\n");
}

TEST(MimeMessage, Base64LinesEndOnTheLastGroup) {
    const struct {
        size_t size;
        const char* text;
    } cases[] = {
        {0, ""},
        {57, "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYSL\r\n"},
        {58, "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYSL\r\nkg==\r\n"},
        {114, "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYSL\r\n"
              "kpmgp661vMPK0djf5u30+wIJEBceJSwzOkFIT1ZdZGtyeYCHjpWco6qxuL/GzdTb4unw9/4FDBMa\r\n"},
    };
    // 0 bytes give no text, not a lone CR LF. 57 bytes are exactly 19 groups, one full line with
    // no second CR LF. 58 adds one padded group on a line of its own. 114 fill two lines.
    for (const auto& c : cases) {
        std::vector<uint8_t> data(c.size);
        // Bytes 3, 10, 17 and so on, wrapping modulo 256.
        for (size_t i = 0; i < c.size; ++i) data[i] = uint8_t(i * 7 + 3);
        EXPECT_EQ(Base64Lines(data.data(), data.size()), c.text) << c.size;
    }
}

// Long subjects are folded (RFC 5322: no header line beyond 78 characters) and read back
// whole: plain ones at their spaces, one with a word longer than a line as encoded words.
TEST(MimeMessage, LongSubjectsAreFoldedAndReadBackWhole) {
    std::string words;
    while (words.size() < 2000) words += "take number " + std::to_string(words.size()) + " of the talking head ";
    words.pop_back();
    // The 200 w's and the 120-character word are too long for a line and go as encoded words. 69
    // a's fit the first line exactly (9 + 69 = 78). 70 a's already pass it (79), so they are
    // encoded too.
    const std::string cases[] = {
        words,
        std::string(200, 'w'),
        "short " + std::string(120, 'x') + " tail",
        std::string(69, 'a'),
        std::string(70, 'a') + " b",
    };
    for (const std::string& subject : cases) {
        MimeMessage m;
        m.subject = subject;
        m.text = "t";
        const std::string mime = WriteMime(m);
        // The header block ends at the first empty line; each of its lines, folded continuations
        // included, must stay within 78.
        const std::string head = mime.substr(0, mime.find("\r\n\r\n"));
        for (size_t at = 0; at <= head.size();) {
            size_t end = head.find("\r\n", at);
            if (end == std::string::npos) end = head.size();
            EXPECT_LE(end - at, 78u) << head.substr(at, end - at);
            at = end + 2;
        }
        const std::string parsed = Parse(mime);
        // Unfolded and decoded, the subject must come back unchanged, and the parser must report
        // nothing containing "defect".
        EXPECT_NE(parsed.find("\nsubject " + subject + "\n"), std::string::npos) << parsed.substr(0, 300);
        EXPECT_EQ(parsed.find("defect"), std::string::npos) << parsed.substr(0, 300);
    }
}
