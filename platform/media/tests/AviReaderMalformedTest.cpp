/*
 * Damages a small AVI made by AviWriter, first in chosen ways and then exhaustively. It checks
 * that OpenMemory either fails with a reason or opens with every listed chunk readable and inside
 * the bytes. SmallAvi builds the reference file, and each case patches a fresh copy of it using
 * Find to locate four-character codes and Put32 to overwrite little-endian sizes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"

using namespace platform::media;

namespace {

// Builds three 4x2 frames of 24 bytes (two rows of 12) with 3 bytes of 8-bit mono audio after
// each, so every audio chunk needs a pad byte.
std::vector<uint8_t> SmallAvi() {
    platform::io::PrivateTempDir dir;
    EXPECT_TRUE(dir.Create("qvavim"));
    AviVideoSetup v;
    v.width = 4;
    v.height = 2;
    v.rate = 5;
    v.handler = FourCC("DIB ");
    v.imageSize = 24;
    WAVEFORMATEX pcm = platform::wave::MakePcmFormat(8000, 8, 1);
    AviWriter w;
    EXPECT_TRUE(w.Open(dir.file("s.avi"), v, &pcm));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w.WriteVideo(std::vector<uint8_t>(24, static_cast<uint8_t>(i)), true));
        EXPECT_TRUE(w.WriteAudio(std::vector<uint8_t>(3, 0x80)));  // odd size: padded chunk
    }
    EXPECT_TRUE(w.Close());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::io::ReadFileBytes(dir.file("s.avi"), bytes));
    return bytes;
}

// Returns the first match at or after from; a missing code fails the test and returns 0, so a
// later patch then lands at the file's start.
size_t Find(const std::vector<uint8_t>& b, const char (&code)[5], size_t from = 0) {
    for (size_t i = from; i + 4 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, code, 4) == 0) return i;
    ADD_FAILURE() << "no " << code;
    return 0;
}

// Writes v little-endian; at() throws rather than writing past the end.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(AviReaderMalformed, TableOfDamage) {
    const std::vector<uint8_t> good = SmallAvi();
    {
        AviReader r;
        ASSERT_TRUE(r.OpenMemory(good));
        ASSERT_EQ(r.Streams().size(), 2u);
        // Stream 1 is the audio, with one chunk per WriteAudio call.
        EXPECT_EQ(r.Streams()[1].chunks.size(), 3u);
    }
    // Fails expects false with the reason text inside the error; OpensTruncated and Opens both
    // expect success, with Truncated() true only for the first.
    enum Want { Fails, OpensTruncated, Opens };
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
        Want want;
        const char* error;  // part of the reason, when it fails
    };
    // Sizes such as 0xFFFFFFF0 claim far more than the buffer holds, so claimed lengths must be
    // bounded by the bytes present. An empty reason matches any error text, so those cases check
    // only that opening fails.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, Fails, "not a RIFF file"},
        {"11 bytes", [](auto& b) { b.resize(11); }, Fails, "not a RIFF file"},
        {"RIFX", [](auto& b) { b[3] = 'X'; }, Fails, "not a RIFF file"},
        {"WAVE form", [](auto& b) { std::memcpy(&b[8], "WAVE", 4); }, Fails, "not an AVI file"},
        {"no hdrl", [](auto& b) { b[Find(b, "hdrl") + 3] = 'x'; }, Fails, "movie data before the header list"},
        {"no avih", [](auto& b) { b[Find(b, "avih")] = 'x'; }, Fails, "no main header"},
        {"avih too short", [](auto& b) { Put32(b, Find(b, "avih") + 4, 8); }, Fails, ""},
        {"no strh", [](auto& b) { b[Find(b, "strh")] = 'x'; }, Fails, "stream without a stream header"},
        {"strh cut", [](auto& b) { Put32(b, Find(b, "strh") + 4, 0xFFFFFF); }, Fails, "cut short"},
        {"strl past hdrl", [](auto& b) { Put32(b, Find(b, "LIST", 20) + 4, 0xFFFFFFF0); }, Fails, ""},
        {"no movi", [](auto& b) { b[Find(b, "movi") + 3] = 'x'; }, Fails, "no movie data list"},
        {"hdrl claims everything", [](auto& b) { Put32(b, Find(b, "hdrl") - 4, 0xFFFFFFF0); }, Fails, ""},
        {"RIFF claims more", [](auto& b) { Put32(b, 4, 0xFFFFFFF0); }, OpensTruncated, ""},
        {"cut in the last chunk", [](auto& b) { b.resize(Find(b, "idx1") - 3); }, OpensTruncated, ""},
        {"movi chunk claims more", [](auto& b) { Put32(b, Find(b, "01wb") + 4, 0x7FFFFFFF); }, OpensTruncated, ""},
        {"idx1 offsets wild", [](auto& b) {
             // Skips the idx1 header, then sets the offset field at byte 8 of each 16-byte entry
             // to a wild value; the case still expects an untruncated open with every chunk
             // readable.
             size_t i = Find(b, "idx1") + 8;
             for (size_t k = i; k + 16 <= b.size(); k += 16) Put32(b, k + 8, 0xFFFFFF00u);
         }, Opens, ""},
        {"idx1 size wild", [](auto& b) { Put32(b, Find(b, "idx1") + 4, 0xFFFFFFF0); }, OpensTruncated, ""},
        {"stream number 99", [](auto& b) { b[Find(b, "01wb")] = '9'; b[Find(b, "91wb") + 1] = '9'; }, Opens, ""},
        {"strf garbage size", [](auto& b) { Put32(b, Find(b, "strf") + 4, 3); }, Fails, ""},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        AviReader r;
        std::string error;
        bool ok = r.OpenMemory(bytes, &error);
        if (c.want == Fails) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
            continue;
        }
        // Every case that opens must read back each chunk the reader listed.
        ASSERT_TRUE(ok) << c.name << ": " << error;
        EXPECT_EQ(r.Truncated(), c.want == OpensTruncated) << c.name;
        std::vector<uint8_t> chunk;
        for (size_t s = 0; s < r.Streams().size(); ++s)
            for (size_t i = 0; i < r.Streams()[s].chunks.size(); ++i) EXPECT_TRUE(r.ReadChunk(s, i, chunk)) << c.name;
    }
}

// Cut at every length and every byte set to 0xFF in turn: each either fails cleanly or
// opens with chunks that all lie inside the bytes.
TEST(AviReaderMalformed, EveryPrefixAndEveryByte) {
    const std::vector<uint8_t> good = SmallAvi();
    // A file that fails to open is acceptable; one that opens must keep each chunk's offset plus
    // size within the buffer.
    auto check = [](const std::vector<uint8_t>& b) {
        AviReader r;
        if (!r.OpenMemory(b)) return;
        for (const auto& s : r.Streams())
            for (const auto& c : s.chunks) ASSERT_LE(c.offset + c.size, b.size());
    };
    // Tries every prefix, from empty to the whole file.
    for (size_t n = 0; n <= good.size(); ++n) check(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    // Sets each byte to 0xFF in turn, on a fresh copy each time.
    for (size_t i = 0; i < good.size(); ++i) {
        auto b = good;
        b[i] = 0xFF;
        check(b);
    }
}
