#include <gtest/gtest.h>

#include "platform/io/ByteWriter.h"
#include "platform/wave/WavFile.h"

using namespace platform::wave;
using platform::io::ByteWriter;

TEST(WavFile, RoundTripWithSixteenByteFmt) {
    auto fmt = MakePcmFormat(8000, 16, 1);
    std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6};
    auto bytes = BuildWav(fmt, pcm);
    ASSERT_EQ(bytes.size(), 44u + 6u);
    EXPECT_EQ(bytes[16], 16);  // fmt chunk size
    WavData d;
    ASSERT_TRUE(ParseWav(bytes, d));
    EXPECT_EQ(d.format.nSamplesPerSec, 8000u);
    EXPECT_EQ(d.format.nBlockAlign, 2);
    EXPECT_EQ(d.data, pcm);
}

TEST(WavFile, MalformedImagesAreRefused) {
    auto good = BuildWav(MakePcmFormat(8000, 8, 1), std::vector<uint8_t>(10, 128));
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    auto notWave = good; notWave[8] = 'X';
    cases.push_back({"not WAVE", notWave});
    auto hugeFmt = good; hugeFmt[16] = 0xFF; hugeFmt[17] = 0xFF; hugeFmt[18] = 0xFF;
    cases.push_back({"fmt size past end", hugeFmt});
    auto smallFmt = good; smallFmt[16] = 8;
    cases.push_back({"fmt too small", smallFmt});
    cases.push_back({"truncated in fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    ByteWriter w;
    w.bytes("RIFF", 4); w.u32(100); w.bytes("WAVE", 4); w.bytes("data", 4); w.u32(2); w.u16(0);
    cases.push_back({"data before fmt", w.buffer()});
    for (auto& c : cases) {
        WavData d;
        std::string err;
        EXPECT_FALSE(ParseWav(c.bytes, d, &err)) << c.name;
        EXPECT_FALSE(err.empty()) << c.name;
    }
}

TEST(WavFile, DataChunkLongerThanFileIsCut) {
    auto bytes = BuildWav(MakePcmFormat(8000, 16, 1), std::vector<uint8_t>(8, 1));
    bytes[40] = 0xFF;  // data size claims far more
    bytes.pop_back();  // and the file ends on an odd byte
    WavData d;
    ASSERT_TRUE(ParseWav(bytes, d));
    EXPECT_EQ(d.data.size(), 6u);  // whole sample frames only
}

// A writer sends the header, then the samples and a pad byte after an odd count: the file
// must be the one BuildWav makes and must parse to the same samples.
TEST(WavFile, HeaderThenSamplesIsTheWholeFile) {
    for (size_t n : {1u, 5u, 6u}) {
        const auto fmt = MakePcmFormat(8000, 8, 1);
        const std::vector<uint8_t> pcm(n, 7);
        std::vector<uint8_t> file = WavHeader(fmt, n);
        file.insert(file.end(), pcm.begin(), pcm.end());
        if (n & 1) file.push_back(0);
        EXPECT_EQ(file, BuildWav(fmt, pcm)) << n;
        EXPECT_EQ(file[4] | file[5] << 8, int(file.size() - 8)) << n;
        WavData d;
        ASSERT_TRUE(ParseWav(file, d)) << n;
        EXPECT_EQ(d.data, pcm) << n;
    }
}
