#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/player/WavePlayer.h"
#include "platform/audio/alsa/AlsaAudio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "scriptfile/ScriptFile.h"

using namespace platform::audio;
using kernel::CWavePlayer;

namespace {

// The null backend on a test clock, with every buffer written kept for inspection.
class RecordingBackend final : public AudioBackend {
public:
    struct Written {
        int64_t ms;  // clock time of the write
        std::vector<char> data;
    };

    explicit RecordingBackend(std::shared_ptr<TestClock> clock) : clock_(clock), inner_(clock) {}
    std::string Name() const override { return "recording"; }
    std::vector<AudioDeviceInfo> Devices(AudioDirection d) override { return inner_.Devices(d); }
    AudioResult OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                            std::unique_ptr<WaveOut>* out) override {
        std::unique_ptr<WaveOut> inner;
        const AudioResult r = inner_.OpenWaveOut(device, format, std::move(done), &inner);
        if (r == AudioResult::Ok) *out = std::make_unique<Stream>(*this, std::move(inner));
        ++opened;
        lastFormat = format;
        return r;
    }

    std::vector<Written> Take() {
        std::lock_guard<std::mutex> lock(m_);
        return std::exchange(written_, {});
    }

    int opened = 0;
    WAVEFORMATEX lastFormat{};

private:
    class Stream final : public WaveOut {
    public:
        Stream(RecordingBackend& owner, std::unique_ptr<WaveOut> inner) : owner_(owner), inner_(std::move(inner)) {}
        AudioResult Prepare(WaveBuffer* b) override { return inner_->Prepare(b); }
        AudioResult Unprepare(WaveBuffer* b) override { return inner_->Unprepare(b); }
        AudioResult Write(WaveBuffer* b) override {
            {
                std::lock_guard<std::mutex> lock(owner_.m_);
                owner_.written_.push_back({owner_.clock_->NowMs(), std::vector<char>(b->data, b->data + b->bytes)});
            }
            return inner_->Write(b);
        }
        AudioResult Pause() override { return inner_->Pause(); }
        AudioResult Restart() override { return inner_->Restart(); }
        AudioResult Reset() override { return inner_->Reset(); }
        AudioResult Close() override { return inner_->Close(); }
        const WAVEFORMATEX& Format() const override { return inner_->Format(); }

    private:
        RecordingBackend& owner_;
        std::unique_ptr<WaveOut> inner_;
    };

    std::shared_ptr<TestClock> clock_;
    NullAudioBackend inner_;
    std::mutex m_;
    std::vector<Written> written_;
};

// Logs every notice with the clock time at which it came.
class LogPlayer final : public kernel::CPlayerBase {
public:
    explicit LogPlayer(std::shared_ptr<TestClock> clock) : clock_(std::move(clock)) {}
    int AudioStart() override { return add("start"), 0; }
    int AudioStop() override { return add("stop"), 0; }
    int WordPosition(uint32_t, uint32_t position) override { return add("word " + std::to_string(position)), 0; }
    int TextDataDone() override { return add("done"), 0; }
    int RecVisual(const void* key) override {
        return add("key " + std::to_string(static_cast<const TPSKEY*>(key)->time)), 0;
    }

    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_);
        return std::exchange(log_, {});
    }

private:
    void add(const std::string& what) {
        std::lock_guard<std::mutex> lock(m_);
        log_.push_back(std::to_string(clock_->NowMs()) + " " + what);
    }
    std::shared_ptr<TestClock> clock_;
    std::mutex m_;
    std::vector<std::string> log_;
};

// One second of a gliding tone at 8000 Hz, 16 bits, stored with the given quality
// (3: adaptive delta at 8000 Hz, 4: CELP), with a key every 10 ms. Word positions: keys
// 0-29 none, 30-59 word 5, 60-99 word 12.
struct Voice {
    explicit Voice(int quality, int ms = 1000) {
        std::vector<int16_t> pcm(static_cast<size_t>(8 * ms));
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(9000 * std::sin(0.02 * i + 0.000004 * i * i));
        const WAVEFORMATEX format = platform::wave::MakePcmFormat(8000, 16, 1);
        script.SetText("", 0);
        EXPECT_EQ(script.EncodeVoice(&format, reinterpret_cast<const char*>(pcm.data()),
                                     static_cast<unsigned>(2 * pcm.size()), quality, 0),
                  1);
        keyCount = ms / 10;
        keys.resize(keyCount);
        for (int i = 0; i < keyCount; ++i) {
            keys[i].time = 10 * i;
            keys[i].aux = i < 30 ? 0 : i < 60 ? 5 : 12;
        }
        whole.resize(static_cast<size_t>(script.DecodeVoice(nullptr, 0)));
        EXPECT_EQ(script.DecodeVoice(whole.data(), int(whole.size())), int(whole.size()));
    }
    int codec() const { return script.m_voice.codec; }
    int Open(CWavePlayer& p) const {
        return p.Open(&script.m_param, script.m_voiceData.data(), &keyCount, keys.data(), codec());
    }
    // The whole voice decoded in one go, from sample `from` on.
    std::vector<char> Slice(int64_t fromSample, int64_t bytes) const {
        return std::vector<char>(whole.begin() + fromSample * 2, whole.begin() + fromSample * 2 + bytes);
    }

    CScriptFile script;
    int keyCount = 0;
    std::vector<TPSKEY> keys;
    std::vector<char> whole;
};

class WavePlayerTest : public ::testing::TestWithParam<int> {
protected:
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RecordingBackend backend{clock};
    LogPlayer player{clock};
    Voice voice{GetParam()};
};

std::string at(int64_t ms, const std::string& what) { return std::to_string(ms) + " " + what; }

// Moves the clock on in steps of 5 ms, as a device would see time pass.
void advance(TestClock& clock, int64_t ms) {
    for (; ms > 0; ms -= 5) clock.Advance(std::min<int64_t>(ms, 5));
}

}  // namespace

// Keys 10 ms apart: each buffer runs to the first key more than 24 ms after its start, so
// buffers of 30 ms (and 10 ms to the end of the voice); each finished buffer poses the key
// that starts the next one, in step with the clock.
TEST_P(WavePlayerTest, BuffersFollowTheKeysAndNoticesFollowTheClock) {
    CWavePlayer wave(&player, &backend);
    ASSERT_EQ(voice.Open(wave), 1);
    EXPECT_EQ(backend.lastFormat.nSamplesPerSec, 8000u);
    EXPECT_EQ(backend.lastFormat.wBitsPerSample, 16);
    ASSERT_EQ(wave.Start(), 1);
    auto written = backend.Take();
    ASSERT_EQ(written.size(), 8u);
    EXPECT_EQ(player.Take(), std::vector<std::string>{at(0, "start")});

    std::vector<std::string> expected;
    for (int m = 1; m <= 33; ++m) {
        const int t = 30 * m;
        expected.push_back(at(t, "key " + std::to_string(t)));
        if (m < 10) expected.push_back(at(t, "word " + std::to_string(t)));
        if (m == 10) expected.push_back(at(t, "word 5"));
        if (m == 20) expected.push_back(at(t, "word 12"));
    }
    expected.push_back(at(1000, "done"));
    expected.push_back(at(1000, "stop"));
    advance(*clock, 1000);
    EXPECT_EQ(player.Take(), expected);
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_FALSE(wave.IsPlaying());

    auto later = backend.Take();
    written.insert(written.end(), later.begin(), later.end());
    ASSERT_EQ(written.size(), 34u);
    std::vector<char> played;
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].data.size(), i < 33 ? 480u : 160u);
        // Eight queued at the start, then one as each finishes.
        EXPECT_EQ(written[i].ms, i < 8 ? 0 : 30 * int64_t(i - 7));
        played.insert(played.end(), written[i].data.begin(), written[i].data.end());
    }
    EXPECT_EQ(played, voice.Slice(0, 16000));
}

// A seek before the start: the first buffer begins at the seek time, posed with the key in
// effect there; the sound is the voice's own from that sample on (CELP: 34 frames decoded
// and dropped, 160 samples of the last kept).
TEST_P(WavePlayerTest, SeekStartsTheNextBufferThere) {
    CWavePlayer wave(&player, &backend);
    ASSERT_EQ(voice.Open(wave), 1);
    wave.Seek(405);
    ASSERT_EQ(wave.Start(), 1);
    auto written = backend.Take();
    ASSERT_EQ(written.size(), 8u);
    // 405 to 430 (the first key more than 24 ms on), then 430 to 460, ...
    EXPECT_EQ(written[0].data.size(), 25u * 16);
    EXPECT_EQ(written[0].data, voice.Slice(405 * 8, 25 * 16));
    EXPECT_EQ(written[1].data, voice.Slice(430 * 8, 30 * 16));
    player.Take();
    clock->Advance(25);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{at(25, "key 430"), at(25, "word 5")}));
    ASSERT_EQ(backend.Take().size(), 1u);

    // A seek later than the next buffer's start moves on; the key index follows.
    wave.Seek(900);
    clock->Advance(30);
    written = backend.Take();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].data, voice.Slice(900 * 8, 30 * 16));
    wave.Close(0);
}

// CELP from a seek at 1000 ms: 34 frames (8160 samples) are decoded, 8000 samples
// dropped, and the first buffer begins with the last 160 samples of frame 34.
TEST(WavePlayerCelp, SeekToOneSecond) {
    auto clock = std::make_shared<TestClock>();
    RecordingBackend backend(clock);
    LogPlayer player(clock);
    Voice voice(4, 1500);
    CWavePlayer wave(&player, &backend);
    ASSERT_EQ(voice.Open(wave), 1);
    wave.Seek(1000);
    ASSERT_EQ(wave.Start(), 1);
    const auto written = backend.Take();
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0].data.size(), 30u * 16);  // 1000 to the key at 1030
    EXPECT_EQ(written[0].data, voice.Slice(8000, 30 * 16));
    EXPECT_EQ(written[1].data, voice.Slice(8240, 30 * 16));
    wave.Close(0);
}

TEST_P(WavePlayerTest, PauseAndResumeHoldThePlaceAndTellThePlayer) {
    CWavePlayer wave(&player, &backend);
    ASSERT_EQ(voice.Open(wave), 1);
    ASSERT_EQ(wave.Start(), 1);
    clock->Advance(20);
    ASSERT_EQ(wave.Pause(), 1);
    clock->Advance(500);
    ASSERT_EQ(wave.Resume(), 1);
    clock->Advance(9);
    clock->Advance(1);
    EXPECT_EQ(player.Take(),
              (std::vector<std::string>{at(0, "start"), at(20, "stop"), at(520, "start"), at(530, "key 30"),
                                        at(530, "word 30")}));
    wave.Close(0);
    EXPECT_EQ(player.Take(), std::vector<std::string>{at(530, "stop")});
}

// Close while playing: every queued buffer comes back, the device closes, the player hears
// one stop and nothing more.
TEST_P(WavePlayerTest, CloseStopsEverything) {
    CWavePlayer wave(&player, &backend);
    ASSERT_EQ(voice.Open(wave), 1);
    ASSERT_EQ(wave.Start(), 1);
    advance(*clock, 35);
    wave.Close(1);
    EXPECT_FALSE(wave.IsOpen());
    clock->Advance(1000);
    EXPECT_EQ(player.Take(),
              (std::vector<std::string>{at(0, "start"), at(30, "key 30"), at(30, "word 30"), at(35, "stop")}));
    wave.Close(1);
    EXPECT_TRUE(player.Take().empty());
    EXPECT_EQ(wave.Pause(), 0);
    EXPECT_EQ(wave.Start(), 0);
    // Open again and play to the end.
    ASSERT_EQ(voice.Open(wave), 1);
    ASSERT_EQ(wave.Start(), 1);
    advance(*clock, 1000);
    const auto log = player.Take();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), at(2035, "stop"));
}

INSTANTIATE_TEST_SUITE_P(BothCodecs, WavePlayerTest, ::testing::Values(3, 4),
                         [](const auto& info) { return info.param == 3 ? "AdaptiveDelta" : "Celp"; });

namespace {

// A notify window: done notices wait in a queue until its thread dispatches them.
class QueueWindow final : public platform::audio::WaveNotifyWindow {
public:
    bool PostDone(WaveBuffer* buffer) override {
        std::lock_guard<std::mutex> lock(m_);
        pending_.push_back(buffer);
        return true;
    }
    void DispatchPendingDone() override {
        ++pumps;
        for (;;) {
            WaveBuffer* b;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (pending_.empty()) return;
                b = pending_.front();
                pending_.pop_front();
            }
            target->OnBufferDone(b);
        }
    }
    size_t Pending() {
        std::lock_guard<std::mutex> lock(m_);
        return pending_.size();
    }

    CWavePlayer* target = nullptr;
    int pumps = 0;

private:
    std::mutex m_;
    std::deque<WaveBuffer*> pending_;
};

}  // namespace

TEST(WavePlayerWindow, DoneMessagesWaitForTheWindowsThread) {
    auto clock = std::make_shared<TestClock>();
    RecordingBackend backend(clock);
    LogPlayer player(clock);
    Voice voice(3);
    CWavePlayer wave(&player, &backend);
    QueueWindow window;
    window.target = &wave;
    wave.SetNotifyWindow(&window);
    ASSERT_EQ(voice.Open(wave), 1);
    ASSERT_EQ(wave.Start(), 1);
    player.Take();
    clock->Advance(60);
    EXPECT_EQ(window.Pending(), 2u);
    EXPECT_TRUE(player.Take().empty());
    window.DispatchPendingDone();
    EXPECT_EQ(player.Take(), (std::vector<std::string>{at(60, "key 30"), at(60, "word 30"), at(60, "key 60"),
                                                       at(60, "word 60")}));
    clock->Advance(30);
    EXPECT_EQ(window.Pending(), 1u);
    // Close with pump: the pending message is dispatched and changes nothing.
    wave.Close(1);
    EXPECT_EQ(window.pumps, 2);
    EXPECT_EQ(window.Pending(), 0u);
    EXPECT_EQ(player.Take(), std::vector<std::string>{at(90, "stop")});
}

TEST(WavePlayerOpen, RefusesMissingArgumentsAndUnknownCodecs) {
    auto clock = std::make_shared<TestClock>();
    RecordingBackend backend(clock);
    LogPlayer player(clock);
    Voice voice(3);
    CWavePlayer wave(&player, &backend);
    const auto& s = voice.script;
    EXPECT_EQ(wave.Open(nullptr, s.m_voiceData.data(), &voice.keyCount, voice.keys.data(), 1), 0);
    EXPECT_EQ(wave.Open(&s.m_param, nullptr, &voice.keyCount, voice.keys.data(), 1), 0);
    EXPECT_EQ(wave.Open(&s.m_param, s.m_voiceData.data(), nullptr, voice.keys.data(), 1), 0);
    EXPECT_EQ(wave.Open(&s.m_param, s.m_voiceData.data(), &voice.keyCount, nullptr, 1), 0);
    EXPECT_EQ(wave.Open(&s.m_param, s.m_voiceData.data(), &voice.keyCount, voice.keys.data(), 3), 0);
    TPSVOICEPARAM empty = s.m_param;
    empty.dataSize = 0;
    EXPECT_EQ(wave.Open(&empty, s.m_voiceData.data(), &voice.keyCount, voice.keys.data(), 1), 0);
    TPSVOICEPARAM odd = s.m_param;
    odd.sampleRate = 100;  // no device takes it
    EXPECT_EQ(wave.Open(&odd, s.m_voiceData.data(), &voice.keyCount, voice.keys.data(), 1), 0);
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(backend.opened, 1);
    EXPECT_TRUE(player.Take().empty());
}

// Without keys the voice plays as one buffer; keys beyond the end of the voice are not
// reached.
TEST(WavePlayerKeys, NoKeysOrKeysBeyondTheVoice) {
    auto clock = std::make_shared<TestClock>();
    RecordingBackend backend(clock);
    LogPlayer player(clock);
    Voice voice(3);
    CWavePlayer wave(&player, &backend);
    int none = 0;
    ASSERT_EQ(wave.Open(&voice.script.m_param, voice.script.m_voiceData.data(), &none, voice.keys.data(), 1), 1);
    ASSERT_EQ(wave.Start(), 1);
    auto written = backend.Take();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].data, voice.Slice(0, 16000));
    clock->Advance(1000);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{at(0, "start"), at(1000, "done"), at(1000, "stop")}));

    std::vector<TPSKEY> far(3);
    far[0].time = 0;
    far[1].time = 600;
    far[2].time = 100000000;
    int three = 3;
    ASSERT_EQ(wave.Open(&voice.script.m_param, voice.script.m_voiceData.data(), &three, far.data(), 1), 1);
    ASSERT_EQ(wave.Start(), 1);
    written = backend.Take();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].data.size(), 600u * 16);
    EXPECT_EQ(written[1].data.size(), 400u * 16);
    advance(*clock, 1000);
    EXPECT_EQ(player.Take(),
              (std::vector<std::string>{at(1000, "start"), at(1600, "key 600"), at(1600, "word 600"),
                                        at(2000, "done"), at(2000, "stop")}));
}

namespace {

// Counts notices from any thread and lets the test wait for the stop.
class CountingPlayer final : public kernel::CPlayerBase {
public:
    int AudioStart() override { return bump(starts), 0; }
    int AudioStop() override { return bump(stops), 0; }
    int TextDataDone() override { return bump(ends), 0; }
    int RecVisual(const void*) override { return bump(keys), 0; }
    bool WaitForStops(int n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return stops == n; });
    }
    void bump(int& counter) {
        std::lock_guard<std::mutex> lock(m);
        ++counter;
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    int starts = 0, stops = 0, ends = 0, keys = 0;
};

}  // namespace

// ALSA's "null" device takes the sound as fast as it comes, so the voice ends on the
// device's thread while this one may be closing: every play still ends with exactly one
// stop, whoever closes.
TEST(WavePlayerAlsa, PlaysScriptsThroughAlsasNullDevice) {
    AlsaAudioBackend backend("null");
    CountingPlayer player;
    for (int quality : {3, 4}) {
        Voice voice(quality);
        CWavePlayer wave(&player, &backend);
        const int before = player.stops;
        ASSERT_EQ(voice.Open(wave), 1);
        ASSERT_EQ(wave.Start(), 1);
        ASSERT_TRUE(player.WaitForStops(before + 1));
        EXPECT_FALSE(wave.IsOpen());
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(voice.Open(wave), 1);
            ASSERT_EQ(wave.Start(), 1);
            wave.Close(i % 2);
        }
        EXPECT_TRUE(player.WaitForStops(before + 11));
    }
    std::lock_guard<std::mutex> lock(player.m);
    EXPECT_EQ(player.starts, 22);
    EXPECT_EQ(player.stops, 22);
    EXPECT_GE(player.ends, 2);
    EXPECT_GE(player.keys, 66);
}

// Keys and lengths from a hostile file: unsorted, negative and far-off times, a voice that
// claims far more samples than it holds, or none. Playing always ends, with bounded buffers.
TEST(WavePlayerKeys, HostileKeysAndLengthsEnd) {
    auto clock = std::make_shared<TestClock>();
    RecordingBackend backend(clock);
    LogPlayer player(clock);
    for (int quality : {3, 4}) {
        SCOPED_TRACE(quality);
        Voice voice(quality);
        CWavePlayer wave(&player, &backend);
        std::vector<TPSKEY> keys(6);
        const int times[] = {-50, 300, 100, INT32_MAX, -7, 200};
        for (int i = 0; i < 6; ++i) keys[i].time = times[i];
        int count = 6;
        struct Case {
            int32_t samples;
            int64_t playedMs;  // how long the sound lasts
        };
        for (const Case c : {Case{8000, 1000}, Case{INT32_MAX, 300}, Case{0, 0}}) {
            SCOPED_TRACE(c.samples);
            TPSVOICEPARAM param = voice.script.m_param;
            param.sampleCount = c.samples;
            ASSERT_EQ(wave.Open(&param, voice.script.m_voiceData.data(), &count, keys.data(), voice.codec()), 1);
            ASSERT_EQ(wave.Start(), 1);
            advance(*clock, 1200);
            EXPECT_FALSE(wave.IsOpen());
            int64_t bytes = 0;
            for (const auto& w : backend.Take()) bytes += int64_t(w.data.size());
            EXPECT_EQ(bytes, c.playedMs * 16);
            const auto log = player.Take();
            ASSERT_GE(log.size(), 3u);
            EXPECT_NE(log[log.size() - 2].find("done"), std::string::npos);
        }
    }
}

// ALSA's "file" device (a file over "null") keeps what was played: exactly the voice.
TEST(WavePlayerAlsa, TheFileDeviceReceivesTheVoice) {
    platform::io::PrivateTempDir folder;
    ASSERT_TRUE(folder.Create("qv-wavefile-"));
    const std::string raw = folder.file("played.raw");
    AlsaAudioBackend backend("file:FILE=" + raw + ",FORMAT=raw");
    CountingPlayer player;
    for (int quality : {3, 4}) {
        SCOPED_TRACE(quality);
        Voice voice(quality, 700);
        CWavePlayer wave(&player, &backend);
        ASSERT_EQ(voice.Open(wave), 1);
        ASSERT_EQ(wave.Start(), 1);
        ASSERT_TRUE(player.WaitForStops(quality == 3 ? 1 : 2));
        std::vector<uint8_t> played;
        ASSERT_TRUE(platform::io::ReadFileBytes(raw, played));
        EXPECT_EQ(std::vector<char>(played.begin(), played.end()), voice.Slice(0, 700 * 16));
    }
}
