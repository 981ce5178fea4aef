// The script preview: a voice script plays through the wave player to its end on the null
// sound output's test clock; stopping, reloading, and scripts that cannot be previewed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "modules/common/CScriptPreview.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/io/TempDir.h"
#include "scriptfile/ScriptFile.h"

using modules::CScriptPreview;

namespace {

// A voice script of one second at 8 kHz with a key every 100 ms.
std::string WriteVoiceScript(const std::string& folder) {
    CScriptFile s;
    std::vector<int16_t> pcm(8000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(6000 * std::sin(0.05 * double(i)));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    EXPECT_EQ(s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size() * 2), 3, 0), 1);
    s.SetText("hello", 5);
    s.SetKeyCount(10);
    for (int k = 0; k < 10; ++k) s.Keys()[k].time = k * 100;
    const std::string path = folder + "/voice.tps";
    EXPECT_EQ(s.Write(path.c_str(), 0), 0);
    return path;
}

class ScriptPreviewTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.Create("qv-scriptpreview-")); }
    platform::io::PrivateTempDir dir_;
    std::shared_ptr<platform::audio::TestClock> clock_ = std::make_shared<platform::audio::TestClock>();
    platform::audio::NullAudioBackend backend_{clock_};
};

TEST_F(ScriptPreviewTest, TheVoicePlaysToItsEnd) {
    const std::string path = WriteVoiceScript(dir_.path());
    CScriptPreview preview(&backend_);
    EXPECT_EQ(preview.StartPreview(nullptr), 0);  // nothing loaded yet
    ASSERT_EQ(preview.LoadTPS(path.c_str()), 1);
    EXPECT_TRUE(preview.HasVoice());
    ASSERT_EQ(preview.StartPreview(nullptr), 1);
    EXPECT_TRUE(preview.IsPlaying());
    clock_->Advance(400);
    EXPECT_TRUE(preview.IsPlaying());
    for (int i = 0; i < 30 && preview.IsPlaying(); ++i) clock_->Advance(100);
    EXPECT_FALSE(preview.IsPlaying());
    // Again from the start, then stopped half-way.
    ASSERT_EQ(preview.StartPreview(nullptr), 1);
    clock_->Advance(300);
    preview.StopPreview();
    EXPECT_FALSE(preview.IsPlaying());
}

TEST_F(ScriptPreviewTest, LoadingStopsThePreviewAndABadScriptKeepsTheOldOne) {
    const std::string path = WriteVoiceScript(dir_.path());
    CScriptPreview preview(&backend_);
    ASSERT_EQ(preview.LoadTPS(path.c_str()), 1);
    ASSERT_EQ(preview.StartPreview(nullptr), 1);
    std::ofstream(dir_.path() + "/broken.tps") << "PS3 but nothing else";
    EXPECT_EQ(preview.LoadTPS((dir_.path() + "/broken.tps").c_str()), 0);
    EXPECT_FALSE(preview.IsPlaying());
    EXPECT_EQ(preview.LoadTPS((dir_.path() + "/missing.tps").c_str()), 0);
    EXPECT_EQ(preview.LoadTPS(nullptr), 0);
    EXPECT_EQ(preview.StartPreview(nullptr), 1);  // the voice loaded before is still there
}

TEST_F(ScriptPreviewTest, ATextScriptHasNoVoiceToPreview) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    const std::string path = std::string(root ? root : "../../..") + "/data/samples/greeting.tps";
    CScriptPreview preview(&backend_);
    EXPECT_EQ(preview.LoadTPS(path.c_str()), 0);  // a text script is no voice script
    EXPECT_FALSE(preview.HasVoice());
    EXPECT_EQ(preview.StartPreview(nullptr), 0);
    EXPECT_FALSE(preview.IsPlaying());
}

}  // namespace
