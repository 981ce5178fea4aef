// Hostile and damaged scripts: every one is refused with its result code, without a crash
// and without reading past the data (the test build runs under ASan and UBSan).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "scriptfile/ScriptFile.h"
#include "ScriptTestUtil.h"

using namespace scripttest;

namespace {

// Writes v into the four bytes starting at `at`, lowest byte first. b.at() throws
// std::out_of_range rather than writing, so an offset past the copy makes the case fail loudly.
void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
// Writes a two-byte field in the same low-byte-first order; the tests use it for the voice codec
// and the bits-per-sample field.
void putU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v);
    b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

// Offsets of the records in the scripts FillScript makes (2 nodes, 11 text bytes).
struct Layout {
    // Byte offsets of fields in the two written files, filled in by SetUp. psAt.pcmHeader stays
    // zero because no case damages a "ps3" PCM block.
    size_t keyCount, voice, param, data, afterData, pcmHeader;
};
// The 12-byte header, two 28-byte nodes, then the 11 text bytes and their terminating zero: 12 +
// 56 + 12 = 80.
constexpr size_t kTextEnd = 12 + 2 * 28 + 12;

}  // namespace

class MalformedScriptTest : public ScriptDir {
protected:
    void SetUp() override {
        ScriptDir::SetUp();
        // Two keys and a PCM block. The script is written once with flag 1 (the voice layout, keys
        // before the voice) and once with flag 0 (the speech layout, keys after the voice data).
        FillScript(script, 2, true);
        ASSERT_EQ(script.Write(file("px.tps").c_str(), 1), 0);
        ASSERT_EQ(script.Write(file("ps.tps").c_str(), 0), 0);
        px = ReadAll(file("px.tps"));
        ps = ReadAll(file("ps.tps"));
        const size_t data = static_cast<size_t>(script.m_param.dataSize);
        // In the voice layout the key count sits right after the text, followed by two 32-byte
        // keys. The voice record therefore starts at 80 + 4 + 64 = 148, its parameters at 156 and
        // the data at 184.
        pxAt.keyCount = kTextEnd;
        pxAt.voice = kTextEnd + 4 + 2 * 32;
        pxAt.param = pxAt.voice + 8;
        pxAt.data = pxAt.param + 28;
        pxAt.afterData = pxAt.data + data;
        // The PCM block header starts right after the encoded voice data.
        pxAt.pcmHeader = pxAt.afterData;
        // In the speech layout the voice record follows the text directly, and the key count comes
        // only after the voice data.
        psAt.voice = kTextEnd;
        psAt.param = kTextEnd + 8;
        psAt.data = psAt.param + 28;
        psAt.afterData = psAt.data + data;
        psAt.keyCount = psAt.afterData;
    }

    // Each call rewrites m.tps and reads it into a new object, so no state carries over between
    // cuts or cases.
    int readBytes(const std::vector<uint8_t>& b) {
        WriteAll(file("m.tps"), b);
        CScriptFile s;
        return s.Read(file("m.tps").c_str());
    }

    CScriptFile script;
    std::vector<uint8_t> px, ps;
    Layout pxAt{}, psAt{};
};

TEST_F(MalformedScriptTest, TruncatedAnywhere) {
    // Every prefix of a complete script: a short header gives 6, anything else short 8.
    // A "ps3" carries its PCM block after the keys, where readers do not look.
    const size_t psEnd = psAt.keyCount + 4 + 2 * 20;
    for (size_t len = 0; len < px.size(); ++len) {
        // Inside the PCM samples every cut is alike: try a sample of them.
        if (len > pxAt.pcmHeader + 12 + 4 && len + 4 < px.size() && len % 97 != 0) continue;
        const std::vector<uint8_t> cut(px.begin(), px.begin() + len);
        // A cut shorter than the 12-byte header must give 6; from 12 bytes on, every cut gives 8.
        ASSERT_EQ(readBytes(cut), len < 12 ? 6 : 8) << "px0 cut at " << len;
    }
    for (size_t len = 0; len < psEnd; ++len) {
        const std::vector<uint8_t> cut(ps.begin(), ps.begin() + len);
        ASSERT_EQ(readBytes(cut), len < 12 ? 6 : 8) << "ps3 cut at " << len;
    }
    // Cutting exactly at the end of the keys still reads with 0, so the reader never touches the
    // "ps3" PCM block.
    EXPECT_EQ(readBytes(std::vector<uint8_t>(ps.begin(), ps.begin() + psEnd)), 0);
    // The undamaged files read cleanly, so each failure above comes from the cut alone.
    EXPECT_EQ(readBytes(px), 0);
    EXPECT_EQ(readBytes(ps), 0);
}

TEST_F(MalformedScriptTest, BadFieldsTable) {
    struct Case {
        const char* what;
        bool onPx;
        std::function<void(std::vector<uint8_t>&, const Layout&)> damage;
        int expected;
        const char* says;  // what the reason names: the field and its value
    };
    // INT32_MAX, the largest value a 32-bit count field can hold; added to any offset it would
    // overflow an int.
    const int32_t huge = 0x7FFFFFFF;
    // Results by kind: 5 for a foreign tag, 4 for an unsupported version, 10 for voice and PCM
    // parameters out of range. Everything else gives 8: negative counts and sizes, values reaching
    // past the file or past decode limits, and key levels outside 0 to 255. Parameter fields sit
    // at param + 0 (rate), +4 (bits per code), +16 (bits per sample), +20 (data size) and +24
    // (sample count). "Node count past the end" writes (size − 12) / 28 + 1, one node more than
    // the bytes after the header can hold.
    const Case cases[] = {
        {"tag of another family", true, [](auto& b, auto&) { b[0] = 'Q', b[1] = 'Z'; }, 5,
         "tag 'QZ0' is not a script's"},
        {"tag with a control byte", false, [](auto& b, auto&) { b[0] = 1; }, 5, "tag '\\x01S3' is not a script's"},
        {"voice script version 1", true, [](auto& b, auto&) { b[2] = '1'; }, 4, "tag 'PX1': the version is neither"},
        {"negative node count", true, [](auto& b, auto&) { putI32(b, 4, -1); }, 8, "node count -1 is negative"},
        {"huge node count", true, [&](auto& b, auto&) { putI32(b, 4, huge); }, 8,
         "node count 2147483647 goes past the end of the file"},
        {"node count past the end", false,
         [](auto& b, auto&) { putI32(b, 4, static_cast<int32_t>((b.size() - 12) / 28 + 1)); }, 8,
         "goes past the end of the file"},
        {"negative text length", true, [](auto& b, auto&) { putI32(b, 8, -1); }, 8, "text length -1 is negative"},
        {"text length -2", false, [](auto& b, auto&) { putI32(b, 8, -2); }, 8, "text length -2 is negative"},
        {"huge text length", false, [&](auto& b, auto&) { putI32(b, 8, huge); }, 8,
         "text length 2147483647 goes past the end of the file"},
        {"negative key count", true, [](auto& b, auto& at) { putI32(b, at.keyCount, -1); }, 8,
         "key count -1 is negative"},
        {"huge key count", true, [&](auto& b, auto& at) { putI32(b, at.keyCount, huge); }, 8,
         "key count 2147483647 goes past the end of the file"},
        {"huge ps3 key count", false, [&](auto& b, auto& at) { putI32(b, at.keyCount, huge); }, 8,
         "key count 2147483647 goes past the end of the file"},
        {"ps3 without keys", false, [](auto& b, auto& at) { putI32(b, at.keyCount, 0); }, 8,
         "key count 0: a speech script needs at least one key"},
        {"ps3 negative keys", false, [](auto& b, auto& at) { putI32(b, at.keyCount, -4); }, 8,
         "key count -4: a speech script needs at least one key"},
        {"codec 0", true, [](auto& b, auto& at) { putU16(b, at.voice, 0); }, 10, "voice codec 0 is unknown"},
        {"codec 3", false, [](auto& b, auto& at) { putU16(b, at.voice, 3); }, 10, "voice codec 3 is unknown"},
        {"zero rate", true, [](auto& b, auto& at) { putI32(b, at.param, 0); }, 10, "voice sample rate 0 Hz"},
        {"negative rate", false, [](auto& b, auto& at) { putI32(b, at.param, -8000); }, 10,
         "voice sample rate -8000 Hz"},
        {"rate 2^31-1 Hz", true, [&](auto& b, auto& at) { putI32(b, at.param, huge); }, 10,
         "voice sample rate 2147483647 Hz"},
        {"ps3 rate 2^31-1 Hz", false, [&](auto& b, auto& at) { putI32(b, at.param, huge); }, 10,
         "voice sample rate 2147483647 Hz"},
        {"rate 7999 Hz", true, [](auto& b, auto& at) { putI32(b, at.param, 7999); }, 10, "voice sample rate 7999 Hz"},
        {"rate 48001 Hz", false, [](auto& b, auto& at) { putI32(b, at.param, 48001); }, 10,
         "voice sample rate 48001 Hz"},
        {"0 bits per code", true, [](auto& b, auto& at) { putI32(b, at.param + 4, 0); }, 10,
         "voice bits per code 0 is outside 1 to 5"},
        {"6 bits per code", false, [](auto& b, auto& at) { putI32(b, at.param + 4, 6); }, 10,
         "voice bits per code 6 is outside 1 to 5"},
        {"12-bit samples", true, [](auto& b, auto& at) { putU16(b, at.param + 16, 12); }, 10,
         "voice bits per sample 12 is neither 8 nor 16"},
        {"negative data size", true, [](auto& b, auto& at) { putI32(b, at.param + 20, -1); }, 8,
         "voice data size -1 is negative"},
        {"huge data size", false, [&](auto& b, auto& at) { putI32(b, at.param + 20, huge); }, 8,
         "voice data size 2147483647 goes past the end of the file"},
        {"negative sample count", true, [](auto& b, auto& at) { putI32(b, at.param + 24, -1); }, 8,
         "voice sample count -1 is negative"},
        {"sample count too large to decode", false, [&](auto& b, auto& at) { putI32(b, at.param + 24, huge); }, 8,
         "voice sample count 2147483647 decodes to more than"},
        {"negative PCM bytes", true, [](auto& b, auto& at) { putI32(b, at.pcmHeader, -1); }, 8,
         "PCM byte count -1 is negative"},
        {"huge PCM bytes", true, [&](auto& b, auto& at) { putI32(b, at.pcmHeader, huge); }, 8,
         "PCM byte count 2147483647 goes past the end of the file"},
        {"PCM bytes past the end", true,
         [](auto& b, auto& at) { putI32(b, at.pcmHeader, static_cast<int32_t>(b.size())); }, 8,
         "PCM byte count"},
        {"24-bit PCM block", true, [](auto& b, auto& at) { putI32(b, at.pcmHeader + 4, 24); }, 10,
         "PCM bits per sample 24 is neither 8 nor 16"},
        {"zero-rate PCM block", true, [](auto& b, auto& at) { putI32(b, at.pcmHeader + 8, 0); }, 10,
         "PCM sample rate 0 Hz"},
        {"key level 2^31-1", true, [&](auto& b, auto& at) { putI32(b, at.keyCount + 16, huge); }, 8,
         "key 0 has the expression level 2147483647 (0 to 255)"},
        {"ps3 key level 256", false, [](auto& b, auto& at) { putI32(b, at.keyCount + 16, 256); }, 8,
         "key 0 has the expression level 256"},
        {"ps3 key level -1", false, [](auto& b, auto& at) { putI32(b, at.keyCount + 20 + 16, -1); }, 8,
         "key 1 has the expression level -1"},
        {"PCM block at 2^31-1 Hz", true, [&](auto& b, auto& at) { putI32(b, at.pcmHeader + 8, huge); }, 10,
         "PCM sample rate 2147483647 Hz"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the undamaged file, so damage never builds up
        // across cases.
        auto bytes = c.onPx ? px : ps;
        c.damage(bytes, c.onPx ? pxAt : psAt);
        WriteAll(file("m.tps"), bytes);
        CScriptFile s;
        EXPECT_EQ(s.Read(file("m.tps").c_str()), c.expected) << c.what;
        // On a miss, both the expected substring's case and the full reason are printed.
        EXPECT_NE(s.Why().find(c.says), std::string::npos) << c.what << ": " << s.Why();
    }
}

TEST_F(MalformedScriptTest, EmptyVoiceNeedsNoParameters) {
    // A script saved with no voice keeps whatever parameters the encoder had; only a
    // voice that will be decoded needs a usable rate and sample size.
    CScriptFile s;
    FillScript(s, 2);
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(16000, 16, 1);
    // Quality 3 with no samples still succeeds and leaves a zero-size voice.
    ASSERT_EQ(s.EncodeVoice(&f, nullptr, 0, 3, 0), 1);
    EXPECT_EQ(s.m_param.dataSize, 0);
    ASSERT_EQ(s.Write(file("e.tps").c_str(), 1), 0);
    CScriptFile r;
    EXPECT_EQ(r.Read(file("e.tps").c_str()), 0);
    // With nothing to decode, the size query answers 0.
    EXPECT_EQ(r.DecodeVoice(nullptr, 0), 0);
    WAVEFORMATEX out;
    ASSERT_EQ(r.GetWaveFormat(&out), 1);
    // The 22050 Hz reported differs from the 16000 Hz of f, so the empty voice's format is not
    // taken from the source format.
    EXPECT_EQ(out.nSamplesPerSec, 22050u);
}
