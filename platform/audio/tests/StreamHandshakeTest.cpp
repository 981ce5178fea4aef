// The handshake of a stream's thread with its callers, the same for playing and recording
// streams: requests from other threads are answered by the thread (or end with it), the same
// requests from inside a done notice are carried out at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/file/FileAudio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"

using namespace platform::audio;

namespace {

enum class Kind { NullOutput, NullInput, FileInput };

struct KindCase {
    const char* name;
    Kind kind;
};

// One stream of the case's kind on a test clock, 8000 Hz mono 16 bits, running (an input
// is started); every buffer is 100 ms, so buffer i comes back at (i + 1) * 100 ms.
class Handshake : public ::testing::TestWithParam<KindCase> {
protected:
    static inline const WAVEFORMATEX kFormat = platform::wave::MakePcmFormat(8000, 16, 1);

    void SetUp() override {
        if (GetParam().kind == Kind::FileInput) {
            ASSERT_TRUE(dir.Create("qv-handshake-"));
            const std::string wav = dir.path() + "/tone.wav";
            ASSERT_TRUE(platform::wave::WriteWavFile(wav, kFormat, std::vector<uint8_t>(1600, 0x11)));
            fileBackend = std::make_unique<FileAudioBackend>(wav, clock);
        }
        open();
    }
    void TearDown() override {
        out.reset();
        in.reset();
    }
    void open() {
        out.reset();
        in.reset();
        const auto done = [this](WaveBuffer* b) { onDone(b); };
        switch (GetParam().kind) {
            case Kind::NullOutput: ASSERT_EQ(nullBackend.OpenWaveOut("", kFormat, done, &out), AudioResult::Ok); return;
            case Kind::NullInput: ASSERT_EQ(nullBackend.OpenWaveIn("", kFormat, done, &in), AudioResult::Ok); break;
            case Kind::FileInput: ASSERT_EQ(fileBackend->OpenWaveIn("", kFormat, done, &in), AudioResult::Ok); break;
        }
        ASSERT_EQ(in->Start(), AudioResult::Ok);
    }

    // What a done notice does besides being logged (on the stream's thread).
    std::function<void(WaveBuffer*)> inNotice;

    void onDone(WaveBuffer* b) {
        log("done " + std::to_string(b->user));
        if (inNotice) inNotice(b);
    }
    void log(const std::string& line) {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(line);
    }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(m);
        return std::exchange(lines, {});
    }

    WaveBuffer* add() {
        auto& data = storage.emplace_back(1600);
        auto& b = buffers.emplace_back(std::make_unique<WaveBuffer>());
        b->data = data.data();
        b->bytes = static_cast<uint32_t>(data.size());
        b->user = buffers.size() - 1;
        EXPECT_EQ(out ? out->Prepare(b.get()) : in->Prepare(b.get()), AudioResult::Ok);
        EXPECT_EQ(queue(b.get()), AudioResult::Ok);
        return b.get();
    }
    AudioResult queue(WaveBuffer* b) { return out ? out->Write(b) : in->AddBuffer(b); }
    AudioResult reset() { return out ? out->Reset() : in->Reset(); }
    AudioResult close() { return out ? out->Close() : in->Close(); }
    // Holds the stream where it is: a pause, or a stop.
    AudioResult hold() { return out ? out->Pause() : in->Stop(); }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    NullAudioBackend nullBackend{clock};
    platform::io::PrivateTempDir dir;
    std::unique_ptr<FileAudioBackend> fileBackend;
    std::vector<std::vector<char>> storage;
    std::vector<std::unique_ptr<WaveBuffer>> buffers;
    std::mutex m;
    std::vector<std::string> lines;
    std::unique_ptr<WaveOut> out;  // last: closed before what their notices touch
    std::unique_ptr<WaveIn> in;
};

}  // namespace

TEST_P(Handshake, AResetReturnsEveryQueuedBufferBeforeItReturns) {
    for (int i = 0; i < 3; ++i) add();
    clock->Advance(150);
    EXPECT_EQ(taken(), std::vector<std::string>{"done 0"});
    EXPECT_EQ(close(), AudioResult::StillPlaying);
    ASSERT_EQ(reset(), AudioResult::Ok);
    EXPECT_EQ(taken(), (std::vector<std::string>{"done 1", "done 2"}));
    for (const auto& b : buffers) {
        EXPECT_TRUE(b->Has(kWaveBufferDone));
        EXPECT_FALSE(b->Has(kWaveBufferInQueue));
    }
    ASSERT_EQ(close(), AudioResult::Ok);
    EXPECT_EQ(queue(buffers[0].get()), AudioResult::InvalidHandle);
    EXPECT_EQ(reset(), AudioResult::InvalidHandle);
    EXPECT_EQ(hold(), AudioResult::InvalidHandle);
    clock->Advance(500);  // a closed stream settles at once
    EXPECT_TRUE(taken().empty());
}

TEST_P(Handshake, RequestsFromInsideANoticeAreCarriedOutAtOnce) {
    inNotice = [this](WaveBuffer* b) {
        if (b->user != 0) return;
        clock->Settle();  // its own stream does not wait for itself
        log("hold " + std::string(AudioResultText(hold())));
        log("reset " + std::string(AudioResultText(reset())));
    };
    for (int i = 0; i < 3; ++i) add();
    clock->Advance(100);
    EXPECT_EQ(taken(), (std::vector<std::string>{"done 0", "hold " + std::string(AudioResultText(AudioResult::Ok)),
                                                 "done 1", "done 2", "reset " + std::string(AudioResultText(AudioResult::Ok))}));
    clock->Advance(500);
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(close(), AudioResult::Ok);
}

namespace {

enum class Request { Reset, Hold, Settle };

struct PendingCase {
    const char* name;
    Request request;
};

}  // namespace

// A request from another thread waits while a notice runs; the notice closes the stream, and
// the request ends with the stream's thread instead of waiting for an answer.
TEST_P(Handshake, ClosingFromANoticeEndsARequestThatWaitsForTheThread) {
    const PendingCase cases[] = {{"reset", Request::Reset}, {"hold", Request::Hold}, {"settle", Request::Settle}};
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open());
        std::promise<void> calling;
        std::shared_future<void> called = calling.get_future().share();
        inNotice = [&](WaveBuffer*) {
            called.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the request is waiting by now
            log("close " + std::string(AudioResultText(close())));
        };
        add();
        std::thread advance([&] { clock->Advance(100); });
        while (taken().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the notice runs
        auto request = std::async(std::launch::async, [&] {
            calling.set_value();
            switch (c.request) {
                case Request::Reset: return reset();
                case Request::Hold: return hold();
                case Request::Settle: clock->Settle(); return AudioResult::Ok;
            }
            return AudioResult::Error;
        });
        const bool ended = request.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!ended) {
            ADD_FAILURE() << "the request still waits for a thread that has ended";
            std::_Exit(1);  // the waiting threads cannot be joined
        }
        const AudioResult r = request.get();
        // Arriving after the close, a request is refused instead.
        EXPECT_TRUE(r == AudioResult::Ok || r == AudioResult::InvalidHandle) << AudioResultText(r);
        advance.join();
        EXPECT_EQ(taken(), std::vector<std::string>{"close " + std::string(AudioResultText(AudioResult::Ok))});
        inNotice = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Handshake,
                         ::testing::Values(KindCase{"NullOutput", Kind::NullOutput}, KindCase{"NullInput", Kind::NullInput},
                                           KindCase{"FileInput", Kind::FileInput}),
                         [](const auto& info) { return std::string(info.param.name); });
