// The playback engine on the null device, with the window layer and the device on one
// virtual clock: the buffers it cuts at the keys, the notifications as each buffer starts
// to sound, the end of a run (0x405 sent to the notify window), mute, stops and restarts.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/null/NullAudio.h"
#include "platform/win/Clock.h"
#include "platform/win/User.h"
#include "voxbench/WaveNotify.h"
#include "voxbench/playback/WavePlayback.h"

namespace win = platform::win;
namespace audio = platform::audio;
using voxbench::CWavePlayback;
using Plan = std::vector<CWavePlayback::QueuedBuffer>;
using Log = std::vector<std::string>;

namespace {

// Every notification with the time (ms since the run's start) at which it came.
class Recorder final : public CWaveNotify {
public:
    // Each entry is stamped with the virtual tick count less base, so tests reset base at the
    // start of every run and the logged times read as milliseconds into that run.
    void WordPosition(unsigned long ms) override { add("Word " + std::to_string(ms)); }
    void AudioStart() override { add("AudioStart"); }
    void AudioStop() override { add("AudioStop"); }
    void Visual(YKVISUALINFO* v) override {
        add("Visual " + std::to_string(v->time));
        // The whole structure is copied so the announcement test can check its fields after the
        // run; only the time goes into the log.
        visuals.push_back(*v);
    }
    void add(const std::string& what) { log.push_back(std::to_string(win::GetTickCount() - base) + " " + what); }
    win::DWORD base = 0;
    Log log;
    std::vector<YKVISUALINFO> visuals;
};

// The bytes of every buffer written to the device, over the null backend.
class WrittenBackend final : public audio::AudioBackend {
public:
    explicit WrittenBackend(std::shared_ptr<audio::TestClock> clock) : inner_(std::move(clock)) {}
    std::string Name() const override { return "written"; }
    std::vector<audio::AudioDeviceInfo> Devices(audio::AudioDirection d) override { return inner_.Devices(d); }
    // Opens on the null backend and wraps the stream only when that succeeds, so every written
    // buffer is captured; opens counts every attempt, failed ones too, which lets the refusal test
    // see that bad inputs never reach the backend.
    audio::AudioResult OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, audio::WaveDoneCallback done,
                                   std::unique_ptr<audio::WaveOut>* out) override {
        std::unique_ptr<audio::WaveOut> inner;
        const audio::AudioResult r = inner_.OpenWaveOut(device, format, std::move(done), &inner);
        if (r == audio::AudioResult::Ok) *out = std::make_unique<Stream>(std::move(inner), *this);
        ++opens;
        return r;
    }
    std::vector<std::vector<uint8_t>> written;
    int opens = 0;

private:
    class Stream final : public audio::WaveOut {
    public:
        Stream(std::unique_ptr<audio::WaveOut> inner, WrittenBackend& owner) : inner_(std::move(inner)), owner_(owner) {}
        audio::AudioResult Prepare(audio::WaveBuffer* b) override { return inner_->Prepare(b); }
        audio::AudioResult Unprepare(audio::WaveBuffer* b) override { return inner_->Unprepare(b); }
        audio::AudioResult Write(audio::WaveBuffer* b) override {
            // The bytes are copied as they are handed to the device, before the inner stream takes
            // the buffer, so they can be compared with the sample slices even after the buffer has
            // been freed.
            owner_.written.emplace_back(b->data, b->data + b->bytes);
            return inner_->Write(b);
        }
        audio::AudioResult Pause() override { return inner_->Pause(); }
        audio::AudioResult Restart() override { return inner_->Restart(); }
        audio::AudioResult Reset() override { return inner_->Reset(); }
        audio::AudioResult Close() override { return inner_->Close(); }
        const WAVEFORMATEX& Format() const override { return inner_->Format(); }

    private:
        std::unique_ptr<audio::WaveOut> inner_;
        WrittenBackend& owner_;
    };
    audio::NullAudioBackend inner_;
};

// The window procedure reaches the fixture's objects only through these two pointers.
CWavePlayback* gPlayback = nullptr;
Recorder* gRecorder = nullptr;

win::LRESULT NotifyProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // Done messages go to OnBufferDone with their parameters unchanged.
    if (msg == audio::kWaveOutDoneMessage) {
        if (gPlayback) gPlayback->OnBufferDone(w, l);
        return 0;
    }
    // The end message must carry zero in both parameters; it is logged as End so its order against
    // AudioStop can be checked.
    if (msg == CWavePlayback::kEndOfPlayMessage) {
        EXPECT_EQ(w, 0u);
        EXPECT_EQ(l, 0);
        if (gRecorder) gRecorder->add("End");
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

// Only each key's time is set; every other field keeps VisualKey's defaults.
std::vector<VisualKey> KeysAt(std::initializer_list<int> times) {
    std::vector<VisualKey> keys;
    for (int t : times) {
        VisualKey k;
        k.time = t;
        keys.push_back(k);
    }
    return keys;
}

// 8000 Hz, 16 bits, mono: 16 bytes a millisecond.
class WavePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        win::UseVirtualClock();
        win::WNDCLASS wc;
        // The class is registered once per process; later tests find it through GetClassInfo and
        // reuse it.
        if (!win::GetClassInfo(nullptr, "QvWavePlaybackTest", &wc)) {
            wc = win::WNDCLASS{};
            wc.lpfnWndProc = NotifyProc;
            wc.lpszClassName = "QvWavePlaybackTest";
            ASSERT_NE(win::RegisterClass(wc), 0);
        }
        window = win::CreateWindowEx(0, "QvWavePlaybackTest", "notify", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
        ASSERT_NE(window, nullptr);
        // The playback gets the wrapping backend, so every device write lands in backend.written.
        playback = std::make_unique<CWavePlayback>(&recorder, &backend);
        playback->SetNotifyWindow(window);
        gPlayback = playback.get();
        gRecorder = &recorder;
        UseFormat(platform::wave::MakePcmFormat(8000, 16, 1));
        recorder.base = win::GetTickCount();
    }
    void TearDown() override {
        // Clearing gPlayback before the reset and pumping afterwards lets leftover done messages
        // drain without reaching a destroyed object, while gRecorder stays set so a late End is
        // still logged.
        gPlayback = nullptr;
        playback.reset();
        Pump();
        gRecorder = nullptr;
        win::DestroyWindow(window);
        win::UseRealClock();
    }

    // One second of samples, none of them zero.
    void UseFormat(const WAVEFORMATEX& f) {
        format = f;
        samples.resize(f.nAvgBytesPerSec);
        // Values run from 1 to 97, so no sample equals the silence values 0 or 0x80 and a mute
        // check cannot pass on real data.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(1 + i % 97);
    }
    int Open() {
        return playback->Open(&format, samples.data(), uint32_t(samples.size()), keys.data(), int(keys.size()));
    }
    static void Pump() {
        win::MSG m;
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
    }
    // Both clocks move on together a millisecond at a time; the window's messages are
    // handled after each step.
    void Advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            // Both clocks step together, so a buffer that finishes on the device's clock is
            // handled at the same tick count the recorder stamps; pumping every millisecond puts
            // each notification at its exact millisecond.
            win::AdvanceClock(1);
            clock->Advance(1);
            Pump();
        }
    }
    Log Taken() { return std::exchange(recorder.log, {}); }

    std::shared_ptr<audio::TestClock> clock = std::make_shared<audio::TestClock>();
    WrittenBackend backend{clock};
    Recorder recorder;
    win::HWND window = nullptr;
    std::unique_ptr<CWavePlayback> playback;
    WAVEFORMATEX format{};
    std::vector<uint8_t> samples;
    std::vector<VisualKey> keys;
};

struct PlanCase {
    const char* name;
    std::vector<VisualKey> keys;
    uint32_t start, end;
    Plan plan;  // key index, begin ms, first byte, bytes
    Log log;    // from the start of the run on
};

TEST_F(WavePlayback, CutsTheRunIntoBuffersAtTheKeys) {
    // At 16 bytes a millisecond, keys 0, 5, 30, 100 and 150 give buffers 0–30 ms (480 bytes),
    // 30–100 (1120) and 100–150 (800); key 5 lies under 10 ms after key 0 and is absorbed. Each
    // buffer's key is announced when the buffer before it finishes, so key 0 never appears, and
    // the last Word carries the run's end time even when the last buffer stops at an earlier key.
    // A start at 40 maps to byte 640 and runs 60 ms (960 bytes) to key 100.
    const PlanCase cases[] = {
        {"keys closer than 10 ms share a buffer",
         KeysAt({0, 5, 30, 100, 150}), 0, 150,
         {{0, 0, 0, 480}, {2, 30, 480, 1120}, {3, 100, 1600, 800}},
         {"0 AudioStart", "30 Visual 30", "30 Word 30", "100 Visual 100", "100 Word 100", "150 Word 150",
          "150 AudioStop", "150 End"}},
        {"without a key at the end the run ends at the last key",
         KeysAt({0, 5, 30, 100}), 0, 150,
         {{0, 0, 0, 480}, {2, 30, 480, 1120}},
         {"0 AudioStart", "30 Visual 30", "30 Word 30", "100 Word 150", "100 AudioStop", "100 End"}},
        {"a start between keys carries the key before it",
         KeysAt({0, 30, 100}), 40, 150,
         {{1, 40, 640, 960}},
         {"0 AudioStart", "60 Word 150", "60 AudioStop", "60 End"}},
        {"a start after the last key plays to the end time",
         KeysAt({0, 30, 100}), 120, 200,
         {{2, 120, 1920, 1280}},
         {"0 AudioStart", "80 Word 200", "80 AudioStop", "80 End"}},
        {"a start on a key runs to the next key 10 ms or more later",
         KeysAt({0, 30, 35, 100, 150}), 30, 150,
         {{1, 30, 480, 1120}, {3, 100, 1600, 800}},
         {"0 AudioStart", "70 Visual 100", "70 Word 100", "120 Word 150", "120 AudioStop", "120 End"}},
        {"an end before the last key cuts the run there",
         KeysAt({0, 30, 100, 150}), 0, 80,
         {{0, 0, 0, 480}, {1, 30, 480, 800}},
         {"0 AudioStart", "30 Visual 30", "30 Word 30", "80 Word 80", "80 AudioStop", "80 End"}},
    };
    // The same playback serves every case; each Open finds the device closed by the end of the
    // previous run.
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        keys = c.keys;
        backend.written.clear();
        recorder.base = win::GetTickCount();
        ASSERT_EQ(Open(), 1);
        ASSERT_EQ(playback->Start(c.start, c.end), 1);
        EXPECT_EQ(playback->Queue(), c.plan);
        // All buffers must be written by the time Start returns, since no plan here exceeds the
        // eight queued at once.
        ASSERT_EQ(backend.written.size(), c.plan.size());
        for (size_t i = 0; i < c.plan.size(); ++i)
            EXPECT_EQ(backend.written[i], std::vector<uint8_t>(samples.begin() + c.plan[i].firstByte,
                                                               samples.begin() + c.plan[i].firstByte + c.plan[i].bytes));
        Advance(250);
        EXPECT_EQ(Taken(), c.log);
        EXPECT_EQ(playback->IsPlaying(), 0);
        EXPECT_EQ(playback->IsOpen(), 0);  // the last buffer closed the device
    }
}

TEST_F(WavePlayback, RoundsBytePositionsUpToWholeBlocks) {
    struct Case {
        WAVEFORMATEX format;
        Plan plan;
    };
    // Buffer ends round up as well: 100 ms is 2205 bytes, kept as 2206, and 150 ms is 3307.5, kept
    // as 3308, so sizes are differences of rounded positions (3308 − 2206 = 1102).
    const Case cases[] = {
        // 22.05 bytes a millisecond: 30 ms is 661.5 bytes, kept as 662.
        {platform::wave::MakePcmFormat(11025, 16, 1), {{0, 0, 0, 662}, {2, 30, 662, 1544}, {3, 100, 2206, 1102}}},
        // 88.2 bytes a millisecond in blocks of 4: 30 ms is 2646 bytes, kept as 2648.
        {platform::wave::MakePcmFormat(22050, 16, 2), {{0, 0, 0, 2648}, {2, 30, 2648, 6172}, {3, 100, 8820, 4412}}},
    };
    keys = KeysAt({0, 5, 30, 100, 150});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.nSamplesPerSec);
        UseFormat(c.format);
        ASSERT_EQ(Open(), 1);
        ASSERT_EQ(playback->Start(0, 150), 1);
        EXPECT_EQ(playback->Queue(), c.plan);
        // Closing makes the next Open, with a different format, open a fresh device.
        playback->Stop(1);
    }
}

TEST_F(WavePlayback, QueuesEightBuffersThenOneForEachFinished) {
    keys.clear();
    // The keys fall every 20 ms from 0 to 1000: 51 keys, so 50 buffers.
    for (int t = 0; t <= 1000; t += 20) keys.push_back(KeysAt({t})[0]);
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(playback->Start(0, 1000), 1);
    EXPECT_EQ(playback->Queue().size(), 8u);
    Log expected{"0 AudioStart"};
    for (int t = 20; t < 1000; t += 20) {
        Advance(20);
        // After t ms the buffers from t on remain, (1000 − t) / 20 of them capped at eight; at 880
        // only six remain, since no keys are left to refill the queue.
        EXPECT_EQ(playback->Queue().size(), std::min<size_t>(8, (1000 - t) / 20)) << t;
        expected.push_back(std::to_string(t) + " Visual " + std::to_string(t));
        expected.push_back(std::to_string(t) + " Word " + std::to_string(t));
    }
    // The last buffer ends at 1000; the extra 10 ms lets its message be handled.
    Advance(30);
    for (const char* end : {"1000 Word 1000", "1000 AudioStop", "1000 End"}) expected.push_back(end);
    EXPECT_EQ(Taken(), expected);
    EXPECT_EQ(backend.written.size(), 50u);
}

TEST_F(WavePlayback, AnnouncesTheKeyOfEachBufferAsItStarts) {
    keys = KeysAt({0, 30, 60, 90});
    // Key 2 copies key 1 and then closes the mouth, so the two announcements differ only where
    // closing changes them.
    keys[1].mouthWidth = 40, keys[1].mouthHeight = 50, keys[1].mouthTension = 60, keys[1].mouthPresent = 1;
    keys[1].expressionIndex = 7, keys[1].expressionLevel = 200;
    keys[2] = keys[1];
    keys[2].time = 60;
    keys[2].closeMouth = 1;
    keys[2].expressionIndex = 0x1FFFF;  // read as 16 bits: -1
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(playback->Start(0, 90), 1);
    Advance(100);
    // Only keys 30 and 60 are announced: key 0 heads the first buffer, which has no buffer before
    // it, and key 90 is where the run ends.
    ASSERT_EQ(recorder.visuals.size(), 2u);
    const YKVISUALINFO& open = recorder.visuals[0];
    EXPECT_EQ(open.size, 24u);
    EXPECT_EQ(open.mouthPresent, 1u);
    EXPECT_EQ((std::vector<int>{open.mouthHeight, open.mouthWidth, open.mouthTension}), (std::vector<int>{50, 40, 60}));
    EXPECT_EQ(open.level, 200);
    EXPECT_EQ(open.expression, 7);
    EXPECT_EQ(open.time, 30u);
    const YKVISUALINFO& closed = recorder.visuals[1];
    // A closing key reports height 0, width 128 and tension 0, whatever its own mouth fields hold.
    EXPECT_EQ((std::vector<int>{closed.mouthHeight, closed.mouthWidth, closed.mouthTension}),
              (std::vector<int>{0, 128, 0}));
    EXPECT_EQ(closed.expression, -1);
}

TEST_F(WavePlayback, MuteSendsTheSameNotificationsOverSilence) {
    struct Case {
        WAVEFORMATEX format;
        uint8_t silence;
    };
    for (const Case& c : {Case{platform::wave::MakePcmFormat(8000, 16, 1), 0},
                          Case{platform::wave::MakePcmFormat(8000, 8, 2), 0x80}}) {
        SCOPED_TRACE(c.format.wBitsPerSample);
        UseFormat(c.format);
        keys = KeysAt({0, 5, 30, 100, 150});
        Log logs[2];
        // Mute is set before Open, as the header requires, and the same run is played unmuted and
        // then muted.
        for (int mute : {0, 1}) {
            backend.written.clear();
            recorder.base = win::GetTickCount();
            playback->SetMute(mute);
            ASSERT_EQ(Open(), 1);
            ASSERT_EQ(playback->Start(0, 150), 1);
            Advance(200);
            logs[mute] = Taken();
            ASSERT_EQ(backend.written.size(), 3u);
            size_t bytes = 0;
            for (const auto& b : backend.written) {
                bytes += b.size();
                if (mute) {
                    for (uint8_t v : b) ASSERT_EQ(v, c.silence);
                }
            }
            // Both formats carry 16000 bytes a second, so 150 ms is 2400 bytes, muted or not.
            EXPECT_EQ(bytes, c.format.nAvgBytesPerSec * 150 / 1000);
        }
        EXPECT_EQ(logs[1], logs[0]);
        EXPECT_EQ(logs[1].back(), "150 End");
    }
}

TEST_F(WavePlayback, ARestartWhilePlayingIgnoresTheDoneMessagesOfTheEarlierRun) {
    keys = KeysAt({0, 5, 30, 100, 150});
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(playback->Start(0, 150), 1);
    Advance(40);
    // What a second play request does: the running run is stopped without closing, and
    // the device hands its buffers back as messages that are still waiting when the new
    // run is queued.
    playback->Stop(0);
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(playback->Start(0, 150), 1);
    EXPECT_EQ(backend.opens, 1);  // the open device is kept
    // The new run still queues all three of its buffers, even though the device has not yet
    // returned the earlier run's.
    EXPECT_EQ(playback->Queue().size(), 3u);
    Advance(200);
    // The earlier run's returned buffers yield no Word, AudioStop or End. The second run starts at
    // 40, so its key 30 is announced at 70 and it ends at 190.
    EXPECT_EQ(Taken(), (Log{"0 AudioStart", "30 Visual 30", "30 Word 30", "40 AudioStart", "70 Visual 30",
                            "70 Word 30", "140 Visual 100", "140 Word 100", "190 Word 150", "190 AudioStop",
                            "190 End"}));
    EXPECT_EQ(playback->IsOpen(), 0);
}

TEST_F(WavePlayback, StopsWithAndWithoutClosing) {
    keys = KeysAt({0, 5, 30, 100, 150});
    // Without closing the buffers come back one by one and the last ends the run.
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(playback->Start(0, 150), 1);
    Advance(40);
    // Stopped 40 ms in, the run still reports the end time 150 in its last Word, and the device
    // closes only once the returned buffers' messages have been pumped.
    EXPECT_EQ(playback->Stop(0), 1);
    EXPECT_EQ(playback->IsPlaying(), 0);
    EXPECT_EQ(playback->IsOpen(), 1);
    Pump();
    EXPECT_EQ(Taken(), (Log{"0 AudioStart", "30 Visual 30", "30 Word 30", "40 Word 150", "40 AudioStop", "40 End"}));
    EXPECT_EQ(playback->IsOpen(), 0);

    // With closing the queue goes at once; the done messages still waiting change nothing.
    recorder.base = win::GetTickCount();
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(playback->Start(0, 150), 1);
    Advance(40);
    EXPECT_EQ(playback->Stop(1), 1);
    EXPECT_EQ(playback->IsOpen(), 0);
    EXPECT_TRUE(playback->Queue().empty());
    Pump();
    Advance(200);
    // A closing stop sends End before calling AudioStop and reports no Word.
    EXPECT_EQ(Taken(), (Log{"0 AudioStart", "30 Visual 30", "30 Word 30", "40 End", "40 AudioStop"}));

    // A closing stop of a run that is not playing says nothing.
    EXPECT_EQ(playback->Stop(1), 1);
    EXPECT_TRUE(Taken().empty());
}

// A selection played from the very end of the wave: nothing to play, the run ends at once.
TEST_F(WavePlayback, ARunWithNothingToPlayEndsAtOnce) {
    struct Case {
        uint32_t start, end;
    };
    keys = KeysAt({0, 30, 100});
    // A start equal to the end and a start past the end both leave nothing to queue.
    for (const Case c : {Case{100, 100}, Case{120, 100}}) {
        SCOPED_TRACE(c.start);
        recorder.base = win::GetTickCount();
        ASSERT_EQ(Open(), 1);
        ASSERT_EQ(playback->Start(c.start, c.end), 1);
        EXPECT_TRUE(playback->Queue().empty());
        EXPECT_EQ(playback->IsPlaying(), 0);
        EXPECT_EQ(playback->IsOpen(), 0);
        // AudioStart and AudioStop are called inside Start, while End arrives as a posted message.
        EXPECT_EQ(Taken(), (Log{"0 AudioStart", "0 AudioStop"}));
        Pump();  // the end message comes after Start has returned
        EXPECT_EQ(Taken(), Log{"0 End"});
        Advance(50);
        // A further closing stop finds no run and stays silent.
        playback->Stop(1);
        EXPECT_TRUE(Taken().empty());
    }
}

TEST_F(WavePlayback, RefusesMissingInputsAndDevices) {
    keys = KeysAt({0, 30});
    // The null device refuses 24-bit samples, so this Open passes the input checks and fails only
    // at the device.
    const WAVEFORMATEX wide = platform::wave::MakePcmFormat(11025, 24, 1);
    EXPECT_EQ(playback->Start(0, 100), 0);  // nothing open
    EXPECT_EQ(playback->Open(nullptr, samples.data(), 100, keys.data(), 2), 0);
    EXPECT_EQ(playback->Open(&format, nullptr, 100, keys.data(), 2), 0);
    EXPECT_EQ(playback->Open(&format, samples.data(), 100, nullptr, 2), 0);
    // A key count of zero is refused like a missing pointer, before the backend is asked.
    EXPECT_EQ(playback->Open(&format, samples.data(), 100, keys.data(), 0), 0);
    EXPECT_EQ(backend.opens, 0);
    EXPECT_EQ(playback->Open(&wide, samples.data(), 100, keys.data(), 2), 0);  // the device refuses it
    EXPECT_EQ(playback->IsOpen(), 0);
    EXPECT_EQ(playback->Start(0, 100), 0);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(WavePlayback, NeverQueuesPastTheSamples) {
    keys = KeysAt({0, 30, 100, 150});
    ASSERT_EQ(playback->Open(&format, samples.data(), 1008, keys.data(), int(keys.size())), 1);  // 63 ms
    ASSERT_EQ(playback->Start(0, 150), 1);
    // The second buffer stops where the samples end: 1008 − 480 = 528 bytes, or 33 ms, so the run
    // ends at 63 ms instead of at key 100.
    EXPECT_EQ(playback->Queue(), (Plan{{0, 0, 0, 480}, {1, 30, 480, 528}}));
    Advance(200);
    EXPECT_EQ(Taken().back(), "63 End");
}

TEST_F(WavePlayback, RunKeysAnnouncesEveryKeyAtOnce) {
    auto three = KeysAt({0, 40, 90});
    three[2].closeMouth = 1;
    three[2].mouthWidth = 10;
    // The windowless run is synchronous: every key, the first and the last included, is announced
    // at tick 0.
    playback->RunKeys(three.data(), 3);
    EXPECT_EQ(Taken(), (Log{"0 AudioStart", "0 Visual 0", "0 Word 0", "0 Visual 40", "0 Word 40", "0 Visual 90",
                            "0 Word 90", "0 AudioStop"}));
    // closeMouth overrides the key's own width of 10 with 128.
    EXPECT_EQ(recorder.visuals.back().mouthWidth, 128);
    playback->RunKeys(three.data(), 0);
    EXPECT_EQ(Taken(), (Log{"0 AudioStart", "0 AudioStop"}));
    // Neither windowless run opens a device.
    EXPECT_EQ(backend.opens, 0);
}

}  // namespace
