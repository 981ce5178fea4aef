/*
 * Holds the test clock, a playback sink that plays nothing, a capture source of silence or tone,
 * and NullAudioBackend, which builds wave streams from them. The sink and the source compute their
 * progress from the time elapsed on a TestClock, or on steady_clock without one. Every stream the
 * backend opens is attached to its clock so that Advance can settle it. The input behaviour and
 * the fake mixer come from settings guarded by m_ and read when a device is opened.
 */
#include "platform/audio/null/NullAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/StreamWaveIn.h"
#include "platform/audio/StreamWaveOut.h"
#include "platform/audio/null/ClockCaptureSource.h"

namespace platform::audio {

int64_t TestClock::NowMicros() const {
    std::lock_guard<std::mutex> lock(m_);
    return now_;
}

// Drops expired entries and returns strong references, so each stream's Settle runs without m_
// held and stays free to call NowMicros, which takes m_.
std::vector<std::shared_ptr<ClockedStream>> TestClock::liveStreams() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::shared_ptr<ClockedStream>> live;
    std::erase_if(streams_, [](const std::weak_ptr<ClockedStream>& s) { return s.expired(); });
    for (const auto& s : streams_)
        if (auto p = s.lock()) live.push_back(std::move(p));
    return live;
}

void TestClock::Settle() {
    for (const auto& s : liveStreams()) s->Settle();
}

void TestClock::Advance(int64_t ms) {
    // Settling first lets each stream finish what was due at the old time, so notices due before
    // the advance come before those it causes; the second Settle delivers what has newly fallen
    // due. A negative ms moves the clock by nothing.
    Settle();
    {
        std::lock_guard<std::mutex> lock(m_);
        now_ += std::max<int64_t>(ms, 0) * 1000;
    }
    Settle();
}

void TestClock::Attach(std::weak_ptr<ClockedStream> stream) {
    std::lock_guard<std::mutex> lock(m_);
    streams_.push_back(std::move(stream));
}

namespace {

// Plays frames at the format's rate from the moment they are written; a stream that runs
// dry starts again when the next frames come.
class NullSink final : public PlaybackSink {
public:
    // Frames written before any pause play from the moment the sink was made.
    NullSink(uint32_t rate, std::shared_ptr<TestClock> clock) : rate_(rate), clock_(std::move(clock)) {
        baseTime_ = now();
    }

    int64_t Write(const char*, int64_t frames) override {
        // If everything written has already played, counting restarts at this write instead of
        // counting the idle time: at 8000 Hz, 800 frames written at 0 finish at 100 ms; a write at
        // 300 ms rebases to 800 frames at 300 ms, so the new frames are not counted as already
        // played.
        if (running_ && Played() >= written_) {
            baseFrames_ = written_;
            baseTime_ = now();
        }
        written_ += frames;
        return frames;
    }
    int64_t Written() const override { return written_; }
    int64_t Played() override {
        if (!running_) return baseFrames_;
        const int64_t elapsed = std::max<int64_t>(now() - baseTime_, 0);
        // Frames advance at the rate from baseTime_ but never past what has been written.
        return std::min(written_, baseFrames_ + elapsed * rate_ / 1000000);
    }
    void Pause() override {
        // Pausing freezes the count at what has played so far.
        baseFrames_ = Played();
        running_ = false;
    }
    void Restart() override {
        baseTime_ = now();
        running_ = true;
    }
    void Drop() override {
        // Unplayed frames are discarded by cutting written_ back to what has played.
        baseFrames_ = written_ = Played();
        baseTime_ = now();
    }
    void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t framesAhead) override {
        if (clock_ || framesAhead < 0) {
            cv.wait(lock);  // test streams move only when the clock says so
            return;
        }
        // Rounded up so that the frames are due when the wait ends.
        cv.wait_for(lock, std::chrono::microseconds((framesAhead * 1000000 + rate_ - 1) / rate_ + 1));
    }
    void Close() override {}

private:
    int64_t now() const {
        if (clock_) return clock_->NowMicros();
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    const int64_t rate_;
    std::shared_ptr<TestClock> clock_;
    int64_t written_ = 0;
    int64_t baseFrames_ = 0;  // frames played at baseTime_
    int64_t baseTime_ = 0;
    bool running_ = true;
};

// Silence, or a 440 Hz tone at a quarter of full scale on every channel.
class NullCaptureSource final : public ClockCaptureSource {
public:
    NullCaptureSource(const WAVEFORMATEX& format, std::shared_ptr<TestClock> clock, bool tone)
        : ClockCaptureSource(format, std::move(clock)), tone_(tone) {}

protected:
    void Generate(int64_t first, char* data, int64_t frames) override {
        // Silence is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
        std::memset(data, format_.wBitsPerSample == 8 ? 0x80 : 0, size_t(frames) * format_.nBlockAlign);
        // The tone is made only in 16-bit formats; 8-bit captures stay silent.
        if (!tone_ || format_.wBitsPerSample != 16) return;
        for (int64_t i = 0; i < frames; ++i) {
            const double t = double(first + i) / format_.nSamplesPerSec;
            // 8192 is a quarter of the 16-bit full scale; the phase is taken from the absolute
            // frame index, so successive reads join without a jump.
            const auto v = static_cast<int16_t>(std::lround(8192.0 * std::sin(2 * 3.14159265358979 * 440 * t)));
            for (int c = 0; c < format_.nChannels; ++c) std::memcpy(data + (i * format_.nChannels + c) * 2, &v, 2);
        }
    }

private:
    const bool tone_;
};

}  // namespace

void NullAudioBackend::SetInput(const Input& input) {
    std::lock_guard lock(m_);
    input_ = input;
}

void NullAudioBackend::SetMixer(std::shared_ptr<FakeMixerState> mixer) {
    std::lock_guard lock(m_);
    mixer_ = std::move(mixer);
}

AudioResult NullAudioBackend::WaveInFormats(const std::string& device, uint32_t* formats) {
    if (formats) *formats = 0;
    // The device name is checked before the scripted result, so a wrong name is BadDevice whatever
    // the test set.
    if (!device.empty() && device != "null") return AudioResult::BadDevice;
    std::lock_guard lock(m_);
    if (input_.formatsResult != AudioResult::Ok) return input_.formatsResult;
    if (formats) *formats = input_.formats;
    return AudioResult::Ok;
}

AudioResult NullAudioBackend::OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                                         std::unique_ptr<WaveIn>* out) {
    if (!out) return AudioResult::InvalidParameter;
    out->reset();
    if (!device.empty() && device != "null") return AudioResult::BadDevice;
    // Copied under the lock so the rest of the open works from one snapshot and the lock is not
    // held while the stream is built.
    Input input;
    {
        std::lock_guard lock(m_);
        input = input_;
    }
    // The scripted open failure takes precedence over any format check.
    if (input.openResult != AudioResult::Ok) return input.openResult;
    if (!IsPlayableFormat(format)) return AudioResult::BadFormat;
    // A 16-bit format that has a record-format bit must be among the scripted formats; other
    // playable formats are accepted.
    if (format.wBitsPerSample == 16 && RecordFormatBit(format.nSamplesPerSec, format.nChannels) &&
        !(input.formats & RecordFormatBit(format.nSamplesPerSec, format.nChannels)))
        return AudioResult::BadFormat;
    auto stream = std::make_unique<StreamWaveIn>(std::make_unique<NullCaptureSource>(format, clock_, input.tone),
                                                 format, std::move(done));
    if (clock_) clock_->Attach(stream->ClockedCore());
    *out = std::move(stream);
    return AudioResult::Ok;
}

AudioResult NullAudioBackend::OpenMixer(const std::string& device, std::unique_ptr<Mixer>* out) {
    if (!out) return AudioResult::InvalidParameter;
    out->reset();
    std::lock_guard lock(m_);
    // Without SetMixer there is no mixer; each open returns a new FakeMixer on the same shared
    // state.
    if ((!device.empty() && device != "null") || !mixer_) return AudioResult::BadDevice;
    *out = std::make_unique<FakeMixer>(mixer_);
    return AudioResult::Ok;
}

NullAudioBackend::NullAudioBackend(std::shared_ptr<TestClock> clock) : clock_(std::move(clock)) {}

std::vector<AudioDeviceInfo> NullAudioBackend::Devices(AudioDirection direction) {
    // Every direction other than Input is answered with the output device.
    if (direction == AudioDirection::Input) return {{"null", "Silent input", AudioDirection::Input}};
    return {{"null", "Silent output", AudioDirection::Output}};
}

AudioResult NullAudioBackend::OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                                          std::unique_ptr<WaveOut>* out) {
    if (!out) return AudioResult::InvalidParameter;
    out->reset();
    if (!device.empty() && device != "null") return AudioResult::BadDevice;
    if (!IsPlayableFormat(format)) return AudioResult::BadFormat;
    auto stream = std::make_unique<StreamWaveOut>(std::make_unique<NullSink>(format.nSamplesPerSec, clock_), format,
                                                  std::move(done));
    if (clock_) clock_->Attach(stream->ClockedCore());
    *out = std::move(stream);
    return AudioResult::Ok;
}

}  // namespace platform::audio
