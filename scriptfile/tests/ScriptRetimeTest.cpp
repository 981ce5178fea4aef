#include <gtest/gtest.h>

#include <vector>

#include "scriptfile/ScriptFile.h"
#include "scriptfile/ScriptRetime.h"
#include "ScriptTestUtil.h"

using namespace scripttest;

namespace {

// Writes a "PS3" script with the given key times and a voice of `voiceMs` ms (8000 Hz),
// reads it back and returns the key times.
std::vector<int32_t> readBack(const std::string& path, const std::vector<int32_t>& times, int voiceMs) {
    CScriptFile s;
    s.SetText("x", 1);
    s.SetKeyCount(static_cast<int>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) {
        s.m_keys[i].time = times[i];
        s.m_keys[i].aux = static_cast<int32_t>(i);
    }
    s.m_voice.codec = 1;
    s.m_param.sampleRate = 8000;
    s.m_param.bitsPerCode = 3;
    s.m_param.codeMode = 2;
    s.m_param.runLength = 1;
    s.m_param.bitsPerSample = 16;
    s.m_param.sampleCount = voiceMs * 8;
    s.m_param.dataSize = 4;
    s.m_voiceData.assign(4, 0);
    EXPECT_EQ(s.Write(path.c_str(), 0), 0);
    CScriptFile r;
    EXPECT_EQ(r.Read(path.c_str()), 0);
    EXPECT_EQ(r.VoiceLengthMs(), voiceMs);
    std::vector<int32_t> out;
    for (int i = 0; i < r.m_keyCount; ++i) out.push_back(r.m_keys[i].time);
    if (r.m_keyCount > static_cast<int>(times.size())) {
        EXPECT_EQ(r.m_keys.back().aux, r.m_keys[times.size() - 1].aux);
    }
    return out;
}

}  // namespace

class ScriptRetimeTest : public ScriptDir {};

TEST_F(ScriptRetimeTest, KeysPastTheVoiceAreCompressed) {
    // Keys every 1000 ms up to 12000 over a 10000 ms voice.
    std::vector<int32_t> times, expected;
    for (int i = 0; i <= 12; ++i) {
        times.push_back(1000 * i);
        expected.push_back(static_cast<int32_t>(int64_t(1000) * i * 10000 / 12000));
    }
    EXPECT_EQ(readBack(file("a.tps"), times, 10000), expected);
    EXPECT_EQ(expected.back(), 10000);
}

TEST_F(ScriptRetimeTest, KeysEndingEarlyAreStretchedAndExtended) {
    // Last key at 8000 over a 10000 ms voice: times scale by 9000/8000 and a copy of the
    // last key is appended at 10000.
    std::vector<int32_t> times, expected;
    for (int i = 0; i <= 8; ++i) {
        times.push_back(1000 * i);
        expected.push_back(1000 * i * 9000 / 8000);
    }
    expected.push_back(10000);
    EXPECT_EQ(readBack(file("b.tps"), times, 10000), expected);
}

TEST_F(ScriptRetimeTest, OneLongGapIsClosed) {
    // 50 keys 100 ms apart, one gap of 3100 ms, last key 8000 over a 5000 ms voice: the
    // keys after the gap move 3000 ms earlier and the last lands on 5000.
    std::vector<int32_t> times, expected;
    for (int i = 0; i < 50; ++i) {
        times.push_back(100 * (i + 1) + (i >= 30 ? 3000 : 0));
        expected.push_back(100 * (i + 1));
    }
    ASSERT_EQ(times.back(), 8000);
    EXPECT_EQ(readBack(file("c.tps"), times, 5000), expected);
}

TEST(RetimeKeys, EdgeCases) {
    // A single key and a voice of length 0: everything lands on 0, nothing appended.
    std::vector<TPSKEY> keys(1);
    keys[0].time = 700;
    scriptfile::RetimeKeys(keys, 0);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].time, 0);
    // Keys all at 0 before a voice: no scaling, a key appended at the voice end.
    keys.assign(2, TPSKEY{});
    scriptfile::RetimeKeys(keys, 300);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[2].time, 300);
    // Times past 2^31 are unsigned milliseconds; decreasing times do not crash.
    keys.assign(4, TPSKEY{});
    keys[0].time = -5;
    keys[1].time = 10;
    keys[2].time = -100;
    keys[3].time = 5;
    scriptfile::RetimeKeys(keys, uint64_t(1) << 40);
    EXPECT_EQ(keys.size(), 5u);
}
