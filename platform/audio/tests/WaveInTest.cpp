/*
 * Tests recording streams. The null backend's input is run on a TestClock for fill timing,
 * recorded bytes, lost frames, stop and reset, requeueing from a notice, and silence or a tone;
 * its scripted capabilities are checked too. Further tests cover the map from rate and channels to
 * record-format bits, a file-backed input that plays a WAV converted to the asked format,
 * input-setting parsing, and ALSA against missing and "null" capture devices. The InputStream
 * fixture opens a stream on whichever backend it is given. It logs each notice's index,
 * bytesRecorded and clock time under a mutex, and keeps buffer storage alive past the stream.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/alsa/AlsaAudio.h"
#include "platform/audio/file/FileAudio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"
#include "platform/wave/WavFile.h"

using namespace platform::audio;

namespace {

// Buffers of known lengths on a test-clock input stream; every notice is logged with the
// buffer's index, its recorded bytes and the clock time.
class InputStream : public ::testing::Test {
protected:
    struct Notice {
        int buffer;
        uint32_t recorded;
        int64_t ms;
        bool operator==(const Notice&) const = default;
    };

    // Takes the backend as an argument, so FileMicrophone can open a FileAudioBackend that shares
    // this fixture's clock.
    void open(AudioBackend& backend, const WAVEFORMATEX& format) {
        ASSERT_EQ(backend.OpenWaveIn("", format, [this](WaveBuffer* b) { onDone(b); }, &in), AudioResult::Ok);
    }
    void onDone(WaveBuffer* b) {
        std::lock_guard<std::mutex> lock(m);
        notices.push_back({static_cast<int>(b->user), b->bytesRecorded, clock->NowMs()});
    }
    // A prepared buffer of `bytes` bytes, added to the stream.
    WaveBuffer* add(uint32_t bytes) {
        // Filled with 0x55, so a peak of 0 later proves the stream overwrote the recorded bytes.
        auto& data = storage.emplace_back(bytes, char(0x55));
        auto& b = buffers.emplace_back(std::make_unique<WaveBuffer>());
        b->data = data.data();
        b->bytes = bytes;
        b->user = buffers.size() - 1;
        EXPECT_EQ(in->Prepare(b.get()), AudioResult::Ok);
        EXPECT_EQ(in->AddBuffer(b.get()), AudioResult::Ok);
        return b.get();
    }
    std::vector<Notice> taken() {
        std::lock_guard<std::mutex> lock(m);
        return std::exchange(notices, {});
    }
    // Reads only the first bytesRecorded bytes of buffer i, copied out as 16-bit samples.
    std::vector<int16_t> samples(int i) const {
        std::vector<int16_t> s(buffers[i]->bytesRecorded / 2);
        std::memcpy(s.data(), storage[i].data(), s.size() * 2);
        return s;
    }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    NullAudioBackend backend{clock};
    std::vector<std::vector<char>> storage;
    std::vector<std::unique_ptr<WaveBuffer>> buffers;
    std::mutex m;
    std::vector<Notice> notices;
    std::unique_ptr<WaveIn> in;  // last: closed before what its notices touch
};

// 8000 Hz mono 16 bits is 16 bytes or 8 frames per ms, so 1600 bytes are 100 ms and 800 frames.
const WAVEFORMATEX k8kMono = platform::wave::MakePcmFormat(8000, 16, 1);

}  // namespace

TEST_F(InputStream, FullBuffersComeBackInOrderWithTheirRecordedBytes) {
    open(backend, k8kMono);
    for (int i = 0; i < 3; ++i) add(1600);  // 100 ms each
    // Before Start, no time is recorded or counted lost. Recording begins at 500, so buffer 0
    // fills at 600.
    clock->Advance(500);                     // not started: nothing recorded
    EXPECT_TRUE(taken().empty());
    ASSERT_EQ(in->Start(), AudioResult::Ok);
    clock->Advance(99);
    EXPECT_TRUE(taken().empty());
    clock->Advance(1);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 1600, 600}}));
    EXPECT_TRUE(buffers[0]->Has(kWaveBufferDone));
    EXPECT_FALSE(buffers[0]->Has(kWaveBufferInQueue));
    // Buffers 1 and 2 fill at 700 and 800, both reported at 850. The 50 ms after 800 with no
    // buffer are 50 × 8 = 400 frames.
    clock->Advance(250);
    EXPECT_EQ(taken(), (std::vector<Notice>{{1, 1600, 850}, {2, 1600, 850}}));
    EXPECT_EQ(in->LostFrames(), 400);  // the 50 ms after the last buffer
    ASSERT_EQ(in->Reset(), AudioResult::Ok);
    EXPECT_EQ(in->Close(), AudioResult::Ok);
}

TEST_F(InputStream, ResetReturnsThePartialBufferThenTheEmptyOnes) {
    open(backend, k8kMono);
    for (int i = 0; i < 3; ++i) add(1600);
    ASSERT_EQ(in->Start(), AudioResult::Ok);
    // At 150 ms, buffer 0 is full and buffer 1 has 50 ms, 800 bytes. Close is refused while
    // buffers are queued. Reset then returns the full one, the partial one and the still-empty
    // buffer 2, all at once.
    clock->Advance(150);
    EXPECT_EQ(in->Close(), AudioResult::StillPlaying);
    ASSERT_EQ(in->Reset(), AudioResult::Ok);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 1600, 150}, {1, 800, 150}, {2, 0, 150}}));
    EXPECT_EQ(in->Close(), AudioResult::Ok);
}

TEST_F(InputStream, StopReturnsThePartialBufferAndKeepsTheEmptyOnes) {
    open(backend, k8kMono);
    for (int i = 0; i < 2; ++i) add(1600);
    ASSERT_EQ(in->Start(), AudioResult::Ok);
    // 30 ms are 480 bytes. Stop returns that partial buffer 0 but keeps buffer 1 queued. The 500
    // stopped ms record nothing, and after Start at 530 buffer 1 fills at 630.
    clock->Advance(30);
    ASSERT_EQ(in->Stop(), AudioResult::Ok);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 480, 30}}));
    clock->Advance(500);
    EXPECT_TRUE(taken().empty());
    ASSERT_EQ(in->Start(), AudioResult::Ok);  // goes on into the buffer still queued
    clock->Advance(100);
    EXPECT_EQ(taken(), (std::vector<Notice>{{1, 1600, 630}}));
}

TEST_F(InputStream, SoundWithoutAQueuedBufferIsCountedLost) {
    open(backend, k8kMono);
    ASSERT_EQ(in->Start(), AudioResult::Ok);
    // 100 ms with no buffer are 800 lost frames. The buffer added at 100 fills by 200.
    clock->Advance(100);
    add(1600);
    clock->Advance(100);
    EXPECT_EQ(taken(), (std::vector<Notice>{{0, 1600, 200}}));
    EXPECT_EQ(in->LostFrames(), 800);
}

TEST_F(InputStream, NoticesMayQueueTheNextBufferFromTheStreamThread) {
    // One 800-byte (50 ms) buffer is reused: each of the first four notices requeues it from the
    // stream thread, so it fills five times.
    std::vector<char> data(800);
    WaveBuffer b;
    b.data = data.data();
    b.bytes = 800;
    int count = 0;
    ASSERT_EQ(backend.OpenWaveIn("", k8kMono,
                                 [&](WaveBuffer* done) {
                                     if (++count < 5) in->AddBuffer(done);
                                 },
                                 &in),
              AudioResult::Ok);
    ASSERT_EQ(in->Prepare(&b), AudioResult::Ok);
    ASSERT_EQ(in->AddBuffer(&b), AudioResult::Ok);
    ASSERT_EQ(in->Start(), AudioResult::Ok);
    for (int i = 0; i < 10; ++i) clock->Advance(50);
    EXPECT_EQ(count, 5);
    // Ten 50 ms steps are 500 ms, or 4000 frames. Five fills of 400 frames leave 2000 lost.
    EXPECT_EQ(in->LostFrames(), 8000 / 2 - 5 * 400);
    // Destroys the stream before the local buffer and counter its callback uses go out of scope.
    in.reset();
}

TEST_F(InputStream, NullInputRecordsSilenceOrATone) {
    for (bool tone : {false, true}) {
        SCOPED_TRACE(tone);
        NullAudioBackend::Input input;
        input.tone = tone;
        // The input script is set before each open and applies to the stream opened next.
        backend.SetInput(input);
        open(backend, k8kMono);
        add(1600);
        ASSERT_EQ(in->Start(), AudioResult::Ok);
        clock->Advance(100);
        ASSERT_EQ(taken().size(), 1u);
        int peak = 0;
        // Buffers pile up across passes, so the last index is this pass's buffer.
        for (int16_t s : samples(int(buffers.size()) - 1)) peak = std::max(peak, std::abs(int(s)));
        // A tone peaks near 8192; silence leaves every recorded sample 0, with the 0x55 fill gone.
        if (tone)
            EXPECT_NEAR(peak, 8192, 10);
        else
            EXPECT_EQ(peak, 0);
        in.reset();
    }
}

TEST(NullInput, CapabilitiesAndFailuresAreWhatTheTestSets) {
    NullAudioBackend backend;
    uint32_t formats = 0;
    // With nothing scripted, every record format is reported.
    ASSERT_EQ(backend.WaveInFormats("", &formats), AudioResult::Ok);
    EXPECT_EQ(formats, kAllRecordFormats);
    NullAudioBackend::Input input;
    input.formats = kRecord44kStereo16;
    backend.SetInput(input);
    ASSERT_EQ(backend.WaveInFormats("null", &formats), AudioResult::Ok);
    EXPECT_EQ(formats, kRecord44kStereo16);
    std::unique_ptr<WaveIn> in;
    // Once limited to 44 kHz stereo 16-bit, a 22050 Hz mono open is a BadFormat, while the listed
    // format opens. "" and "null" are accepted as device names; "other" is not.
    EXPECT_EQ(backend.OpenWaveIn("", platform::wave::MakePcmFormat(22050, 16, 1), nullptr, &in), AudioResult::BadFormat);
    EXPECT_EQ(backend.OpenWaveIn("", platform::wave::MakePcmFormat(44100, 16, 2), nullptr, &in), AudioResult::Ok);
    in.reset();
    EXPECT_EQ(backend.WaveInFormats("other", &formats), AudioResult::BadDevice);

    // Scripted results are returned as they are, and the failed open leaves no stream.
    input.formatsResult = AudioResult::Error;
    input.openResult = AudioResult::BadDevice;
    backend.SetInput(input);
    EXPECT_EQ(backend.WaveInFormats("", &formats), AudioResult::Error);
    EXPECT_EQ(backend.OpenWaveIn("", platform::wave::MakePcmFormat(44100, 16, 2), nullptr, &in), AudioResult::BadDevice);
    EXPECT_FALSE(in);
}

TEST(RecordFormats, BitsOfTheSixFormats) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
        uint32_t bit;
    };
    // Each of 11025, 22050 and 44100 Hz, mono or stereo, has its own bit. Any other rate, or 3
    // channels, gives 0.
    const Case cases[] = {{11025, 1, kRecord11kMono16}, {11025, 2, kRecord11kStereo16}, {22050, 1, kRecord22kMono16},
                          {22050, 2, kRecord22kStereo16}, {44100, 1, kRecord44kMono16}, {44100, 2, kRecord44kStereo16},
                          {48000, 1, 0}, {22050, 3, 0}, {8000, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(RecordFormatBit(c.rate, c.channels), c.bit) << c.rate << "/" << c.channels;
}

namespace {

// A 16,000 Hz mono WAV whose sample n is n (a ramp), 0.1 s long, made in a private folder.
class FileMicrophone : public InputStream {
protected:
    void SetUp() override {
        // The folder is named after the process id, so separate runs do not share it.
        dir = std::filesystem::temp_directory_path() / ("qv-filemic-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "ramp.wav").string();
        // 1600 samples at 16000 Hz are 0.1 s; sample n holds the value n.
        std::vector<uint8_t> data(3200);
        for (int n = 0; n < 1600; ++n) {
            const int16_t v = int16_t(n);
            std::memcpy(&data[n * 2], &v, 2);
        }
        ASSERT_TRUE(platform::wave::WriteWavFile(path, platform::wave::MakePcmFormat(16000, 16, 1), data));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string path;
};

}  // namespace

TEST_F(FileMicrophone, PlaysTheFileConvertedToTheAskedFormatThenSilence) {
    FileAudioBackend file(path, clock);
    uint32_t formats = 0;
    ASSERT_EQ(file.WaveInFormats("", &formats), AudioResult::Ok);
    // A readable file reports every record format, whatever the file's own format.
    EXPECT_EQ(formats, kAllRecordFormats);
    // At 22050 Hz stereo a frame is 4 bytes, so 2205 frames are 100 ms.
    open(file, platform::wave::MakePcmFormat(22050, 16, 2));
    add(4 * 2205);  // 100 ms
    add(4 * 2205);
    ASSERT_EQ(in->Start(), AudioResult::Ok);
    clock->Advance(200);
    ASSERT_EQ(taken().size(), 2u);
    const std::vector<int16_t> first = samples(0);
    for (int i : {0, 1, 2, 1000, 2204}) {
        SCOPED_TRACE(i);
        // Output frame i takes file sample i × 16000 / 22050, rounded down. For example, 1000
        // gives 725, and 2204 gives 1599, the last sample.
        EXPECT_EQ(first[i * 2], int16_t(i * 16000 / 22050));
        EXPECT_EQ(first[i * 2 + 1], first[i * 2]);  // the one channel on both sides
    }
    // The second buffer covers 100 to 200 ms, after the 100 ms file, so it is all zeros.
    for (int16_t s : samples(1)) ASSERT_EQ(s, 0);  // past the file's end
}

TEST_F(FileMicrophone, AnUnreadableFileIsAnErrorOnTheLine) {
    FileAudioBackend file((dir / "missing.wav").string(), clock);
    platform::diag::Capture capture;
    // Starts nonzero so the check below shows that the failing call cleared it.
    uint32_t formats = 1;
    EXPECT_EQ(file.WaveInFormats("", &formats), AudioResult::Error);
    EXPECT_EQ(formats, 0u);
    // An unreadable file makes input opens BadDevice and names the file in the diagnostics. Output
    // is refused too.
    EXPECT_EQ(file.OpenWaveIn("", k8kMono, nullptr, &in), AudioResult::BadDevice);
    EXPECT_NE(capture.joined().find("missing.wav"), std::string::npos);
    std::unique_ptr<WaveOut> out;
    EXPECT_EQ(file.OpenWaveOut("", k8kMono, nullptr, &out), AudioResult::BadDevice);
}

TEST(AudioInputSetting, TakesTheOutputSettingsAndAFile) {
    struct Case {
        const char* text;
        bool ok;
        AudioSetting::Kind kind;
        const char* device;
    };
    // Input parsing accepts the output forms plus "file:", taking the rest as the path with its
    // spaces kept. An empty path and "mic" are refused, with the text quoted in the error.
    const Case cases[] = {
        {"", true, AudioSetting::Kind::Auto, ""},
        {"null", true, AudioSetting::Kind::Null, ""},
        {"alsa:hw:1", true, AudioSetting::Kind::Alsa, "hw:1"},
        {"file:/tmp/a b.wav", true, AudioSetting::Kind::File, "/tmp/a b.wav"},
        {"file:", false, {}, ""},
        {"mic", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AudioSetting s;
        std::string error;
        EXPECT_EQ(ParseAudioInputSetting(c.text, &s, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(s.kind, c.kind);
            EXPECT_EQ(s.device, c.device);
        } else {
            EXPECT_NE(error.find(c.text), std::string::npos);
        }
    }
    AudioSetting out;
    EXPECT_FALSE(ParseAudioSetting("file:/tmp/a.wav", &out, nullptr));  // not an output
}

TEST(AlsaWaveIn, AMissingCaptureDeviceIsBadDevice) {
    // A capture device that does not exist clears the formats, fails input and mixer opens with
    // BadDevice, and is named in the diagnostics.
    AlsaAudioBackend alsa;
    platform::diag::Capture capture;
    uint32_t formats = 1;
    EXPECT_EQ(alsa.WaveInFormats("no-such-capture-device", &formats), AudioResult::BadDevice);
    EXPECT_EQ(formats, 0u);
    std::unique_ptr<WaveIn> in;
    EXPECT_EQ(alsa.OpenWaveIn("no-such-capture-device", k8kMono, nullptr, &in), AudioResult::BadDevice);
    std::unique_ptr<Mixer> mixer;
    EXPECT_EQ(alsa.OpenMixer("no-such-capture-device", &mixer), AudioResult::BadDevice);
    EXPECT_NE(capture.joined().find("no-such-capture-device"), std::string::npos);
}

TEST(AlsaWaveIn, TheNullDeviceFillsBuffersInOrder) {
    AlsaAudioBackend alsa;
    uint32_t formats = 0;
    // Skipped where the system has no ALSA "null" capture device.
    if (alsa.WaveInFormats("null", &formats) != AudioResult::Ok) GTEST_SKIP() << "no ALSA null device";
    // Only the 22 kHz mono bit is required among the reported formats.
    EXPECT_EQ(formats & kRecord22kMono16, kRecord22kMono16);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<uintptr_t, uint32_t>> done;
    std::unique_ptr<WaveIn> in;
    ASSERT_EQ(alsa.OpenWaveIn("null", k8kMono,
                              [&](WaveBuffer* b) {
                                  std::lock_guard lock(m);
                                  done.push_back({b->user, b->bytesRecorded});
                                  cv.notify_all();
                              },
                              &in),
              AudioResult::Ok);
    // Three buffers of 1600 bytes, 100 ms each at 8000 Hz mono 16 bits.
    std::vector<std::vector<char>> data(3, std::vector<char>(1600));
    std::vector<WaveBuffer> headers(3);
    for (size_t i = 0; i < 3; ++i) {
        headers[i].data = data[i].data();
        headers[i].bytes = 1600;
        headers[i].user = i;
        ASSERT_EQ(in->Prepare(&headers[i]), AudioResult::Ok);
        ASSERT_EQ(in->AddBuffer(&headers[i]), AudioResult::Ok);
    }
    ASSERT_EQ(in->Start(), AudioResult::Ok);
    {
        std::unique_lock lock(m);
        // Waits up to 5 seconds for all three.
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return done.size() == 3; });
    }
    // Reset empties the queue, so Close succeeds. Each buffer is checked to come back in order and
    // full.
    ASSERT_EQ(in->Reset(), AudioResult::Ok);
    ASSERT_EQ(done.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(done[i], (std::pair<uintptr_t, uint32_t>{i, 1600})) << i;
    EXPECT_EQ(in->Close(), AudioResult::Ok);
}
