/*
 * Tests the null backend's playback stream on a TestClock. A buffer comes back once the clock
 * passes the end of its playing time. Pause, restart, reset, close, refused input, destruction,
 * notices that queue more and close their own stream, and one real-time run are checked too. The
 * NullStream fixture opens an 8000 Hz mono 16-bit stream whose done callback logs each buffer's
 * index and the clock time under a mutex; taken() drains that log. Buffer storage lives in the
 * fixture, so it stays valid as long as the stream.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/null/NullAudio.h"

using namespace platform::audio;

namespace {

// Buffers of known lengths on a test-clock stream; every notice is logged with the clock
// time at which it came and the buffer's index.
class NullStream : public ::testing::Test {
protected:
    struct Notice {
        int buffer;
        int64_t ms;
        bool operator==(const Notice&) const = default;
    };

    // 8000 frames a second × 2 bytes × 1 channel is 16 bytes per millisecond, which buffer(ms)
    // relies on.
    void SetUp() override { open(platform::wave::MakePcmFormat(8000, 16, 1)); }

    void open(const WAVEFORMATEX& format) {
        // The callback goes through the virtual onDone, so ChainedStream can change what a notice
        // does.
        ASSERT_EQ(backend.OpenWaveOut("", format, [this](WaveBuffer* b) { onDone(b); }, &out), AudioResult::Ok);
    }

    // Notices arrive on the stream's thread; the mutex pairs with taken() on the test thread.
    virtual void onDone(WaveBuffer* b) {
        std::lock_guard<std::mutex> lock(m);
        notices.push_back({static_cast<int>(b->user), clock->NowMs()});
    }

    // A prepared buffer of ms milliseconds at 8000 Hz, 16 bits.
    WaveBuffer* buffer(int ms) {
        // At 16 bytes per ms, buffer(100) holds 1600 bytes. When the outer vector grows, the inner
        // vectors are moved, so the data pointers already handed out stay valid.
        auto& data = storage.emplace_back(static_cast<size_t>(ms) * 16);
        auto& b = buffers.emplace_back(std::make_unique<WaveBuffer>());
        b->data = data.data();
        b->bytes = static_cast<uint32_t>(data.size());
        // The index stored in user is what onDone logs as the buffer number.
        b->user = buffers.size() - 1;
        EXPECT_EQ(out->Prepare(b.get()), AudioResult::Ok);
        return b.get();
    }

    std::vector<Notice> taken() {
        std::lock_guard<std::mutex> lock(m);
        // Returns the log so far and leaves it empty for the next check.
        return std::exchange(notices, {});
    }

    // Shared with the backend. Stream time moves only when the test calls Advance.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    NullAudioBackend backend{clock};
    std::vector<std::vector<char>> storage;
    std::vector<std::unique_ptr<WaveBuffer>> buffers;
    std::mutex m;
    std::vector<Notice> notices;
    std::unique_ptr<WaveOut> out;  // last: closed before what its notices touch
};

}  // namespace

TEST_F(NullStream, BuffersComeBackInOrderWhenTheirTimeIsPlayed) {
    // Lengths 100, 50 and 200 ms queue end to end, so they end at 100, 150 and 350 ms.
    for (int ms : {100, 50, 200}) ASSERT_EQ(out->Write(buffer(ms)), AudioResult::Ok);
    EXPECT_TRUE(buffers[0]->Has(kWaveBufferInQueue));
    clock->Advance(99);
    EXPECT_TRUE(taken().empty());
    clock->Advance(1);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 100}}));
    EXPECT_TRUE(buffers[0]->Has(kWaveBufferDone));
    EXPECT_FALSE(buffers[0]->Has(kWaveBufferInQueue));
    // Still short of 150. The next step of 400 reaches 549 and crosses both 150 and 350, so both
    // notices carry 549, the time they fired rather than each buffer's end.
    clock->Advance(49);
    EXPECT_TRUE(taken().empty());
    clock->Advance(400);  // one step past both: still one notice each, in order
    EXPECT_EQ(taken(), (std::vector<Notice>{{1, 549}, {2, 549}}));
    EXPECT_EQ(out->Close(), AudioResult::Ok);
}

TEST_F(NullStream, PauseHoldsThePlaceAndRestartGoesOn) {
    ASSERT_EQ(out->Write(buffer(100)), AudioResult::Ok);
    // 40 of 100 ms are played; the paused 1000 ms does not count, so the last 60 ms end at 40 +
    // 1000 + 60 = 1100.
    clock->Advance(40);
    ASSERT_EQ(out->Pause(), AudioResult::Ok);
    clock->Advance(1000);
    EXPECT_TRUE(taken().empty());
    ASSERT_EQ(out->Restart(), AudioResult::Ok);
    clock->Advance(59);
    EXPECT_TRUE(taken().empty());
    clock->Advance(1);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 1100}}));
}

TEST_F(NullStream, BuffersWrittenWhilePausedWaitForTheRestart) {
    // A buffer written while paused waits: 500 paused ms plus its 10 ms puts its notice at 510.
    ASSERT_EQ(out->Pause(), AudioResult::Ok);
    ASSERT_EQ(out->Write(buffer(10)), AudioResult::Ok);
    clock->Advance(500);
    EXPECT_TRUE(taken().empty());
    ASSERT_EQ(out->Restart(), AudioResult::Ok);
    clock->Advance(10);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 510}}));
}

TEST_F(NullStream, AStreamThatRanDryStartsAgainWithTheNextBuffer) {
    // The first buffer ends at 20 but is reported at 300, when the clock jumps there. The second
    // starts at 300, not at 20, so it ends at 320.
    ASSERT_EQ(out->Write(buffer(20)), AudioResult::Ok);
    clock->Advance(300);
    ASSERT_EQ(out->Write(buffer(20)), AudioResult::Ok);
    // Two steps show nothing fires at 319.
    clock->Advance(19);
    clock->Advance(1);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 300}, {1, 320}}));
}

TEST_F(NullStream, ResetReturnsEveryQueuedBufferBeforeItReturns) {
    for (int ms : {100, 100, 100}) ASSERT_EQ(out->Write(buffer(ms)), AudioResult::Ok);
    // At 150, buffer 0 has finished and buffer 1 is half played. While buffers are queued, both
    // Close and Unprepare of a queued buffer are refused.
    clock->Advance(150);
    EXPECT_EQ(out->Close(), AudioResult::StillPlaying);
    EXPECT_EQ(out->Unprepare(buffers[1].get()), AudioResult::StillPlaying);
    // Reset delivers the notices for buffers 1 and 2, stamped 150, before it returns, so each
    // buffer is unpreparable right after.
    ASSERT_EQ(out->Reset(), AudioResult::Ok);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 150}, {1, 150}, {2, 150}}));
    for (auto& b : buffers) {
        EXPECT_TRUE(b->Has(kWaveBufferDone));
        EXPECT_FALSE(b->Has(kWaveBufferInQueue));
        EXPECT_EQ(out->Unprepare(b.get()), AudioResult::Ok);
    }
    // The stream plays on from the present time.
    WaveBuffer* next = buffer(30);
    // Buffer 3 starts at 150, the time of the reset, and ends at 180.
    ASSERT_EQ(out->Write(next), AudioResult::Ok);
    clock->Advance(30);
    EXPECT_EQ(taken(), (std::vector<Notice>{{3, 180}}));
    EXPECT_EQ(out->Close(), AudioResult::Ok);
    // After Close, the stream object refuses every request with InvalidHandle.
    EXPECT_EQ(out->Write(next), AudioResult::InvalidHandle);
}

TEST_F(NullStream, RefusesWhatItCannotTake) {
    WaveBuffer loose;
    char byte = 0;
    loose.data = &byte;
    loose.bytes = 1;
    // A buffer never passed to Prepare is refused; a null buffer is a parameter error.
    EXPECT_EQ(out->Write(&loose), AudioResult::Unprepared);
    EXPECT_EQ(out->Write(nullptr), AudioResult::InvalidParameter);
    WaveBuffer* b = buffer(10);
    ASSERT_EQ(out->Write(b), AudioResult::Ok);
    // A buffer already queued can be neither queued again nor prepared again.
    EXPECT_EQ(out->Write(b), AudioResult::StillPlaying);
    EXPECT_EQ(out->Prepare(b), AudioResult::StillPlaying);

    std::unique_ptr<WaveOut> other;
    WAVEFORMATEX bad = platform::wave::MakePcmFormat(8000, 16, 1);
    // A block align of 4 does not match 2-byte mono frames. 24 bits and a tag other than PCM are
    // refused as well.
    bad.nBlockAlign = 4;
    EXPECT_EQ(backend.OpenWaveOut("", bad, nullptr, &other), AudioResult::BadFormat);
    EXPECT_EQ(backend.OpenWaveOut("", platform::wave::MakePcmFormat(8000, 24, 1), nullptr, &other), AudioResult::BadFormat);
    WAVEFORMATEX notPcm = platform::wave::MakePcmFormat(8000, 16, 1);
    notPcm.wFormatTag = 3;
    EXPECT_EQ(backend.OpenWaveOut("", notPcm, nullptr, &other), AudioResult::BadFormat);
    // The null backend takes "" (and "null", as the real-time test shows) but refuses other device
    // names.
    EXPECT_EQ(backend.OpenWaveOut("hw:0", platform::wave::MakePcmFormat(8000, 16, 1), nullptr, &other), AudioResult::BadDevice);
    // None of the failed opens left a stream behind.
    EXPECT_FALSE(other);
    // One device in each direction; the input's id is "null".
    EXPECT_EQ(backend.Devices(AudioDirection::Output).size(), 1u);
    ASSERT_EQ(backend.Devices(AudioDirection::Input).size(), 1u);
    EXPECT_EQ(backend.Devices(AudioDirection::Input)[0].id, "null");
}

TEST_F(NullStream, DestroyingAnOpenStreamReturnsItsBuffers) {
    ASSERT_EQ(out->Write(buffer(100)), AudioResult::Ok);
    // Destroying a stream with a buffer still queued returns that buffer with a notice. The clock
    // never moved, so the stamp is 0.
    out.reset();
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 0}}));
}

namespace {

// Each notice queues the next buffer until five have played, then closes and deletes the
// stream from inside its own notice.
class ChainedStream : public NullStream {
protected:
    // Buffers 0 to 3 each queue another 25 ms buffer from inside their notice. Buffer 4 unprepares
    // itself, then closes and destroys the stream from inside its own notice.
    void onDone(WaveBuffer* b) override {
        NullStream::onDone(b);
        if (b->user + 1 < 5) {
            ASSERT_EQ(out->Write(buffer(25)), AudioResult::Ok);
        } else {
            EXPECT_EQ(out->Unprepare(b), AudioResult::Ok);
            EXPECT_EQ(out->Close(), AudioResult::Ok);
            out.reset();
        }
    }
};

}  // namespace

TEST_F(ChainedStream, NoticesMayQueueMoreAndCloseTheirOwnStream) {
    ASSERT_EQ(out->Write(buffer(25)), AudioResult::Ok);
    // Ten 25 ms steps give five notices at 25 to 125. The later steps find no stream, and nothing
    // more comes.
    for (int i = 0; i < 10; ++i) clock->Advance(25);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 25}, {1, 50}, {2, 75}, {3, 100}, {4, 125}}));
    EXPECT_FALSE(out);
}

// No test clock is passed here, so the test waits on a condition variable, up to 10 seconds, for
// both notices.
TEST(NullBackend, RealTimeStreamPlaysAtTheFormatsRate) {
    NullAudioBackend backend;
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
    std::unique_ptr<WaveOut> out;
    ASSERT_EQ(backend.OpenWaveOut("null", platform::wave::MakePcmFormat(44100, 16, 2),
                                  [&](WaveBuffer*) {
                                      std::lock_guard<std::mutex> lock(m);
                                      ++done;
                                      cv.notify_all();
                                  },
                                  &out),
              AudioResult::Ok);
    // At 44100 Hz stereo 16 bits a frame is 4 bytes, so 441 frames are 10 ms.
    std::vector<char> data(4 * 441);  // 10 ms
    WaveBuffer a, b;
    // Both headers point at the same bytes; only their completion is counted.
    for (WaveBuffer* w : {&a, &b}) {
        w->data = data.data();
        w->bytes = static_cast<uint32_t>(data.size());
        ASSERT_EQ(out->Prepare(w), AudioResult::Ok);
        ASSERT_EQ(out->Write(w), AudioResult::Ok);
    }
    std::unique_lock<std::mutex> lock(m);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done == 2; }));
    // Unlocked before Close, because the done callback takes the same mutex.
    lock.unlock();
    EXPECT_EQ(out->Close(), AudioResult::Ok);
}
