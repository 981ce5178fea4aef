/*
 * Records a WAV file as if it were a microphone. OpenWaveIn reads the whole file up front, wraps
 * it in a FileCaptureSource and hands that to a StreamWaveIn. The ClockCaptureSource base decides
 * from the clock how many frames are due, and Generate converts exactly those frames from the
 * file's format to the requested one. With a TestClock the stream is attached to it, so frames
 * appear only as a test advances the clock. Output is always refused.
 */
#include "platform/audio/file/FileAudio.h"

#include <cstring>

#include "platform/audio/StreamWaveIn.h"
#include "platform/audio/null/ClockCaptureSource.h"
#include "platform/diag/Diagnostics.h"
#include "platform/wave/WavFile.h"

namespace platform::audio {

namespace {

// Returns false after printing one diagnostic line with the reader's error text; WaveInFormats
// maps that to Error and OpenWaveIn maps it to BadDevice.
bool readWave(const std::string& path, platform::wave::WavData* wav) {
    std::string error;
    if (platform::wave::ReadWavFile(path, *wav, &error)) return true;
    platform::diag::Printf("audio: the recording file '%s' cannot be read: %s\n", path.c_str(), error.c_str());
    return false;
}

class FileCaptureSource final : public ClockCaptureSource {
public:
    FileCaptureSource(const WAVEFORMATEX& format, std::shared_ptr<TestClock> clock, platform::wave::WavData wav)
        : ClockCaptureSource(format, std::move(clock)), wav_(std::move(wav)) {
        // Integer division counts only whole frames, so a trailing partial frame is never played.
        frames_ = wav_.data.size() / wav_.format.nBlockAlign;
    }

protected:
    void Generate(int64_t first, char* data, int64_t frames) override {
        const int outChannels = format_.nChannels;
        for (int64_t i = 0; i < frames; ++i) {
            // Nearest-sample resampling by truncation: with an 8000 Hz file and 16000 Hz output,
            // output frame 5 reads file frame 5*8000/16000 = 2, so each file frame is repeated
            // twice.
            const int64_t src = (first + i) * int64_t(wav_.format.nSamplesPerSec) / format_.nSamplesPerSec;
            for (int c = 0; c < outChannels; ++c) {
                int32_t v = 0;
                // Past the file's end v stays 0, which put writes as silence (128 in 8-bit
                // output).
                if (src < frames_) {
                    // Mono output averages every file channel; a stereo frame of 1000 and -3000
                    // gives -1000.
                    if (outChannels == 1) {
                        for (int k = 0; k < wav_.format.nChannels; ++k) v += sample(src, k);
                        v /= wav_.format.nChannels;
                    } else {
                        // Extra output channels repeat the file's last channel, so a mono file
                        // fills both channels of a stereo capture.
                        v = sample(src, std::min<int>(c, wav_.format.nChannels - 1));
                    }
                }
                put(data, i * outChannels + c, v);
            }
        }
    }

private:
    // Returns the sample on a 16-bit scale: 8-bit data is unsigned around 128 and is multiplied by
    // 256, so 0 gives -32768 and 255 gives 32512; wider data is copied byte-wise so the address
    // needn't be aligned.
    int32_t sample(int64_t frame, int channel) const {
        const uint8_t* p = wav_.data.data() + frame * wav_.format.nBlockAlign;
        if (wav_.format.wBitsPerSample == 8) return (int32_t(p[channel]) - 128) * 256;
        int16_t v;
        std::memcpy(&v, p + channel * 2, 2);
        return v;
    }
    // Inverse of sample for 8-bit output: -32768 gives 0 and 32767 gives 127 + 128 = 255.
    void put(char* data, int64_t index, int32_t v) const {
        if (format_.wBitsPerSample == 8) {
            data[index] = static_cast<char>(v / 256 + 128);
            return;
        }
        const auto s = static_cast<int16_t>(v);
        std::memcpy(data + index * 2, &s, 2);
    }

    platform::wave::WavData wav_;
    // Number of whole frames in wav_.data; source frames at or beyond it are silence.
    int64_t frames_ = 0;
};

}  // namespace

FileAudioBackend::FileAudioBackend(std::string path, std::shared_ptr<TestClock> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

std::vector<AudioDeviceInfo> FileAudioBackend::Devices(AudioDirection direction) {
    if (direction != AudioDirection::Input) return {};
    return {{"file", "Recording of " + path_, AudioDirection::Input}};
}

// There is no output device, so the caller's pointer is cleared and BadDevice is returned.
AudioResult FileAudioBackend::OpenWaveOut(const std::string&, const WAVEFORMATEX&, WaveDoneCallback,
                                          std::unique_ptr<WaveOut>* out) {
    if (out) out->reset();
    return AudioResult::BadDevice;
}

// Reads the whole file on every call and then offers all record formats, because Generate can
// convert to any of them.
AudioResult FileAudioBackend::WaveInFormats(const std::string& device, uint32_t* formats) {
    if (formats) *formats = 0;
    if (!device.empty() && device != "file") return AudioResult::BadDevice;
    platform::wave::WavData wav;
    if (!readWave(path_, &wav)) return AudioResult::Error;
    if (formats) *formats = kAllRecordFormats;
    return AudioResult::Ok;
}

AudioResult FileAudioBackend::OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                                         std::unique_ptr<WaveIn>* out) {
    if (!out) return AudioResult::InvalidParameter;
    out->reset();
    if (!device.empty() && device != "file") return AudioResult::BadDevice;
    // The format is checked before the file is read, so a bad format is reported even when the
    // file is missing.
    if (!IsPlayableFormat(format)) return AudioResult::BadFormat;
    platform::wave::WavData wav;
    if (!readWave(path_, &wav)) return AudioResult::BadDevice;
    auto stream = std::make_unique<StreamWaveIn>(std::make_unique<FileCaptureSource>(format, clock_, std::move(wav)),
                                                 format, std::move(done));
    // The clock is given the stream's core so that Advance and Settle reach it; this happens
    // before ownership passes to the caller.
    if (clock_) clock_->Attach(stream->ClockedCore());
    *out = std::move(stream);
    return AudioResult::Ok;
}

}  // namespace platform::audio
