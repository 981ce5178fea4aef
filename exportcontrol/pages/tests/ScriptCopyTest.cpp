/*
 * Tests ExportTPS on scripts built by MakeScript. A px0 script, in either letter case, must come
 * out cut before its PCM block with its voice record's flag cleared, other scripts must come out
 * byte for byte, and every malformed script must fail with a reason and leave the old destination.
 */
#include "exportcontrol/pages/ScriptCopy.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

using namespace exportcontrol::pages;
using namespace pagestest;

TEST(ExportTPS, CopiesAndSlims) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("tpscopy-"));
    const ScriptParts px0 = MakeScript("px0");
    std::vector<uint8_t> px0Slim(px0.bytes.begin(), px0.bytes.begin() + px0.withoutPcm);
    // Header 12, two 28-byte nodes 56, the text "hi" with its terminator 3, key count 4, three
    // 32-byte keys 96, then the flag 2 bytes into the voice record: offset 173.
    const size_t pcmFlagAt = 12 + 2 * 28 + 3 + 4 + 3 * 32 + 2;
    px0Slim[pcmFlagAt] = 0;
    const ScriptParts upper = MakeScript("PX0");
    std::vector<uint8_t> upperSlim(upper.bytes.begin(), upper.bytes.begin() + upper.withoutPcm);
    upperSlim[pcmFlagAt] = 0;
    // The flag is already 0 and there is no PCM block, so nothing changes.
    const ScriptParts noPcm = MakeScript("px0", false);
    const ScriptParts ps2 = MakeScript("ps2");
    const ScriptParts ps3 = MakeScript("PS3");
    const struct {
        const char* name;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {"px0 loses its PCM block", px0.bytes, px0Slim},
        {"PX0 in capitals too", upper.bytes, upperSlim},
        {"px0 without PCM block", noPcm.bytes, noPcm.bytes},
        {"ps2 byte for byte", ps2.bytes, ps2.bytes},
        {"ps3 byte for byte", ps3.bytes, ps3.bytes},
    };
    for (const auto& c : cases) {
        const std::string src = dir.file("in.tps"), dst = dir.file("out.tps");
        Put(src, c.in);
        // Removed so that an output left by an earlier case cannot pass for this one's.
        unlink(dst.c_str());
        EXPECT_TRUE(ExportTPS(src, dst)) << c.name;
        EXPECT_EQ(Get(dst), c.out) << c.name;
    }
}

TEST(ExportTPS, BadScriptsGiveFalseAndLeaveTheDestination) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("tpscopy-"));
    const std::vector<uint8_t> good = MakeScript("px0").bytes;
    auto patched = [&](size_t at, int32_t v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    const size_t keyCountAt = 12 + 2 * 28 + 3;
    // After the 4-byte count and 96 bytes of keys come the 8-byte voice record and 20 bytes of
    // parameters before dataSize: 71 + 128 = 199.
    const size_t dataSizeAt = keyCountAt + 4 + 3 * 32 + 8 + 20;
    const struct {
        const char* name;
        std::vector<uint8_t> in;
    } cases[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
        {"not a script", Bytes(200, 1)},
        {"tag qx0", [&] { auto b = good; b[0] = 'q'; return b; }()},
        {"node count past the end", patched(4, 1000)},
        {"negative node count", patched(4, -1)},
        {"text past the end", patched(8, 0x7fffffff)},
        {"key count past the end", patched(keyCountAt, 100000)},
        {"negative key count", patched(keyCountAt, -5)},
        {"voice data past the end", patched(dataSizeAt, 5000)},
        {"cut inside the voice record", std::vector<uint8_t>(good.begin(), good.begin() + keyCountAt + 4 + 96 + 5)},
        {"cut inside the voice data", std::vector<uint8_t>(good.begin(), good.begin() + dataSizeAt + 4 + 10)},
    };
    for (const auto& c : cases) {
        const std::string src = dir.file("in.tps"), dst = dir.file("out.tps");
        Put(src, c.in);
        // Each case starts from an existing destination, which must still read "old" afterwards.
        Put(dst, std::string("old"));
        std::string error;
        EXPECT_FALSE(ExportTPS(src, dst, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(GetText(dst), "old") << c.name;
    }
    EXPECT_FALSE(ExportTPS(dir.file("missing.tps"), dir.file("x.tps")));
    EXPECT_FALSE(ExportTPS("", dir.file("x.tps")));
    // Neither a missing source nor an empty source path may create the destination.
    EXPECT_FALSE(Exists(dir.file("x.tps")));
}
