/*
 * Checks the page text encoding against known groups, its line breaks and a round trip through a
 * local decoder. It also checks that ReadFileAsBase64, which reads a file in pieces, gives the
 * same text as encoding the bytes at once, and that it leaves its output alone on failure.
 */
#include "exportcontrol/pages/EncodeText.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace exportcontrol::pages;

namespace {

std::string Encode(const std::vector<uint8_t>& data) {
    // The first call, with no buffer, gives the length; the extra byte, filled with a marker, must
    // receive the terminator that the second call writes.
    std::string out(EncodeText(data.data(), data.size(), nullptr) + 1, '\x7f');
    const size_t n = EncodeText(data.data(), data.size(), out.data());
    EXPECT_EQ(out[n], '\0');
    out.resize(n);
    return out;
}

// Inverse of the page encoding, line breaks ignored.
std::vector<uint8_t> Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (char c : text)
        if (c != '\r' && c != '\n') s += c;
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 4 <= s.size(); i += 4) {
        int v[4];
        // '=' padding counts as zero and only decides how many bytes the group yields.
        for (int k = 0; k < 4; ++k) v[k] = s[i + k] == '=' ? 0 : int(alphabet.find(s[i + k]));
        // Each group of four six-bit values packs into three bytes; for "hQ==", 'h' is 33 and 'Q'
        // is 16, so b0 = 33 | (16 >> 4) << 6 = 97, the byte 'a'.
        const uint8_t b0 = uint8_t(v[0] | ((v[1] >> 4) << 6));
        const uint8_t b1 = uint8_t((v[1] & 15) | ((v[2] >> 2) << 4));
        const uint8_t b2 = uint8_t((v[2] & 3) | (v[3] << 2));
        out.push_back(b0);
        if (s[i + 2] != '=') out.push_back(b1);
        if (s[i + 3] != '=') out.push_back(b2);
    }
    return out;
}

}  // namespace

TEST(EncodeText, KnownGroups) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"abc", "hSbY"}, {"a", "hQ=="}, {"ab", "hSY="}, {"abcab", "hSbYhSY="}};
    for (const auto& c : cases) {
        const std::string in = c.in;
        EXPECT_EQ(Encode(std::vector<uint8_t>(in.begin(), in.end())), c.out) << c.in;
    }
}

TEST(EncodeText, LineBreaksAfterEvery256CharactersOfFullGroups) {
    const struct {
        size_t bytes;
        size_t breaks;
        size_t lastLine;
    } cases[] = {{191, 0, 256}, {192, 1, 0}, {193, 1, 4}, {384, 2, 0}, {1000, 5, 334 * 4 - 1280}};
    for (const auto& c : cases) {
        const std::string text = Encode(std::vector<uint8_t>(c.bytes, 0x5a));
        EXPECT_EQ(text.size(), EncodedLength(c.bytes)) << c.bytes;
        size_t breaks = 0, at = 0;
        for (size_t hit; (hit = text.find("\r\n", at)) != std::string::npos; at = hit + 2, ++breaks)
            EXPECT_EQ(hit - at, 256u) << c.bytes;
        EXPECT_EQ(breaks, c.breaks) << c.bytes;
        EXPECT_EQ(text.size() - at, c.lastLine) << c.bytes;
    }
}

TEST(EncodeText, RandomBuffersRoundTrip) {
    std::mt19937 rng(7);
    for (size_t size : {1u, 2u, 3u, 190u, 191u, 192u, 193u, 4097u, 65536u}) {
        std::vector<uint8_t> data(size);
        for (auto& b : data) b = uint8_t(rng());
        EXPECT_EQ(Decode(Encode(data)), data) << size;
    }
}

TEST(ReadFileAsBase64, MissingFileIsAnError) {
    std::string out = "kept", error;
    EXPECT_FALSE(ReadFileAsBase64("/nonexistent/qvm", out, &error));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(error.empty());
}

// The file is read in pieces of whole lines: sizes around a piece's end give the same text
// as encoding the bytes at once.
TEST(ReadFileAsBase64, SizesAroundTheReadPiecesMatchTheWholeEncoding) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("encodefile-"));
    // 3 * 64 * 256 = 49152 bytes, 256 full lines of 192 bytes; the sizes sit on either side of one
    // and of three pieces.
    const size_t piece = 3 * 64 * 256;
    for (size_t size : {size_t(0), size_t(1), size_t(191), size_t(192), piece - 1, piece, piece + 1, 3 * piece + 2}) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 2654435761u >> 11);
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("f.qvm"), bytes));
        std::string whole(EncodedLength(size) + 1, '\0');
        whole.resize(EncodeText(bytes.data(), size, whole.data()));
        std::string read, error;
        ASSERT_TRUE(ReadFileAsBase64(dir.file("f.qvm"), read, &error)) << error;
        EXPECT_EQ(read, whole) << "size " << size;
    }
    std::string out = "kept", error;
    // A folder must be refused with its path in the message and the output left as it was.
    EXPECT_FALSE(ReadFileAsBase64(dir.path(), out, &error)) << "a folder is no file";
    EXPECT_EQ(out, "kept");
    EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
}
