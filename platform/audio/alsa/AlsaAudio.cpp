/*
 * Plays and records through ALSA PCM devices. Each open stream pairs a device with a stream
 * thread: AlsaSink for playing, AlsaCaptureSource for recording. The threads call Write, Played
 * and Wait, or Read and Wait, under their own lock. After an error it cannot recover from, each
 * device side sets failed_ and goes on. A failed sink counts writes as played at once; a failed
 * source returns only frames it already holds. The backend also lists PCM hints as devices and
 * probes recording formats. It hands mixers to AlsaMixer.cpp by card name.
 */
#include "platform/audio/alsa/AlsaAudio.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/audio/StreamWaveIn.h"
#include "platform/audio/StreamWaveOut.h"
#include "platform/audio/alsa/AlsaMixer.h"
#include "platform/diag/Diagnostics.h"

namespace platform::audio {

namespace {

constexpr unsigned kLatencyMicros = 100000;  // the device's buffer
// One write takes at most 20 ms of frames, and one timed wait lasts at most 20 ms. At 44100 Hz
// that is 882 frames.
constexpr int64_t kChunkMs = 20;              // longest blocking write

// Writes through snd_pcm_writei; played = written - the device's delay. A device that fails
// for good is left alone and counted as playing instantly, so queued buffers still return.
class AlsaSink final : public PlaybackSink {
public:
    AlsaSink(snd_pcm_t* pcm, const WAVEFORMATEX& format, std::string name)
        : pcm_(pcm), rate_(format.nSamplesPerSec), name_(std::move(name)) {}

    int64_t Write(const char* data, int64_t frames) override {
        // Example: 22050 Hz caps a write at 441 frames. The max keeps the cap at least 1 frame for
        // rates below 50 Hz.
        frames = std::min<int64_t>(frames, std::max<int64_t>(rate_ * kChunkMs / 1000, 1));
        if (failed_) {
            written_ += frames;
            return frames;
        }
        // snd_pcm_recover quietly handles underruns and suspends. After three failed writes,
        // failed_ is set. The recursive call then takes the failed branch, so it ends after one
        // step.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, static_cast<snd_pcm_uframes_t>(frames));
            if (n >= 0) {
                written_ += n;
                return n;
            }
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                fail("write", static_cast<int>(n));
                return Write(data, frames);
            }
        }
        fail("write", -EIO);
        return Write(data, frames);
    }
    int64_t Written() const override { return written_; }
    int64_t Played() override {
        if (failed_) return written_;
        snd_pcm_sframes_t delay = 0;
        // The delay is clamped into [0, written_]. Example: written 10000 and delay 4410 give 5590
        // played.
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;
        // After a run dry the device reports no delay: everything written has played.
        return std::max<int64_t>(written_ - std::min<int64_t>(delay, written_), 0);
    }
    void Pause() override {
        if (failed_) return;
        if (snd_pcm_pause(pcm_, 1) == 0) {
            hwPaused_ = true;
            return;
        }
        // Without hardware pause: drop what the device holds and write it again later.
        written_ = Played();
        snd_pcm_drop(pcm_);
    }
    void Restart() override {
        if (failed_) return;
        if (hwPaused_) {
            hwPaused_ = false;
            if (snd_pcm_pause(pcm_, 0) == 0) return;
        }
        // Brings a dropped or unpausable stream back to the prepared state. The start threshold
        // then starts it on the next write.
        snd_pcm_prepare(pcm_);
    }
    void Drop() override {
        if (!failed_) {
            // Same rollback as a software pause, then prepare, so that later writes land on a
            // usable stream.
            written_ = Played();
            snd_pcm_drop(pcm_);
            snd_pcm_prepare(pcm_);
            hwPaused_ = false;
        }
        written_ = std::min(written_, Played());
    }
    void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t framesAhead) override {
        if (framesAhead < 0) {
            cv.wait(lock);
            return;
        }
        // Everything queued is written: a stream still below its start threshold starts now.
        if (!failed_ && written_ > 0 && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_);
        // Example: 441 frames ahead at 44100 Hz waits 10000 + 1000 = 11000 µs. Long waits are cut
        // to 20000 µs so the thread can check again.
        const int64_t micros = std::min<int64_t>(framesAhead * 1000000 / rate_ + 1000, kChunkMs * 1000);
        cv.wait_for(lock, std::chrono::microseconds(micros));
    }
    void Close() override {
        if (pcm_) {
            // pcm_ is set to null, so the destructor after an explicit Close closes nothing twice.
            if (!failed_) snd_pcm_drop(pcm_);
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
        }
    }
    ~AlsaSink() override { Close(); }

private:
    void fail(const char* what, int error) {
        failed_ = true;
        platform::diag::Printf("audio: ALSA device '%s' failed in %s: %s; playing on silently\n", name_.c_str(), what,
                               snd_strerror(error));
    }

    snd_pcm_t* pcm_;
    const int64_t rate_;
    const std::string name_;
    int64_t written_ = 0;
    bool failed_ = false;
    bool hwPaused_ = false;
};

// Reads through snd_pcm_readi without blocking; what the device holds when it stops is
// kept so that it can still be read. An overrun loses what the device dropped and goes on.
class AlsaCaptureSource final : public CaptureSource {
public:
    AlsaCaptureSource(snd_pcm_t* pcm, const WAVEFORMATEX& format, std::string name)
        : pcm_(pcm), rate_(format.nSamplesPerSec), block_(format.nBlockAlign), name_(std::move(name)) {}
    ~AlsaCaptureSource() override { Close(); }

    // Prepare comes first because Stop leaves the device dropped. A failed start sets failed_.
    void Start() override {
        if (failed_) return;
        snd_pcm_prepare(pcm_);
        const int err = snd_pcm_start(pcm_);
        if (err < 0) fail("start", err);
    }
    void Stop() override {
        if (failed_) return;
        // What the device holds now, read once: a device that is always ready (the "null"
        // plugin) would otherwise never let go.
        const snd_pcm_sframes_t avail = std::min<snd_pcm_sframes_t>(snd_pcm_avail(pcm_), rate_);
        if (avail > 0) {
            std::vector<char> chunk(size_t(avail) * block_);
            const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, chunk.data(), snd_pcm_uframes_t(avail));
            if (n > 0) pending_.insert(pending_.end(), chunk.begin(), chunk.begin() + n * block_);
        }
        snd_pcm_drop(pcm_);
    }
    // pending_ is served first, then the device without blocking. Example: 300 frames pending,
    // 1000 asked and 500 available returns 800. A null data reads into scratch and discards it,
    // but still counts the frames. A stream that is not running returns only the pending frames,
    // after recovering an overrun.
    int64_t Read(char* data, int64_t frames) override {
        int64_t got = 0;
        if (!pending_.empty()) {
            got = std::min<int64_t>(frames, int64_t(pending_.size() / block_));
            if (data) std::copy_n(pending_.begin(), got * block_, data);
            pending_.erase(pending_.begin(), pending_.begin() + got * block_);
            if (data) data += got * block_;
        }
        if (failed_ || got >= frames || snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) {
            if (!failed_ && snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) recover(-EPIPE);
            return got;
        }
        snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
        if (avail < 0) {
            recover(int(avail));
            return got;
        }
        const int64_t want = std::min<int64_t>(frames - got, avail);
        if (want <= 0) return got;
        std::vector<char> scratch;
        if (!data) scratch.resize(size_t(want) * block_);
        const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, data ? data : scratch.data(), snd_pcm_uframes_t(want));
        if (n < 0) {
            recover(int(n));
            return got;
        }
        return got + n;
    }
    void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t framesWanted) override {
        if (framesWanted < 0) {
            cv.wait(lock);
            return;
        }
        const int64_t micros = std::min<int64_t>(framesWanted * 1000000 / rate_ + 1000, kChunkMs * 1000);
        cv.wait_for(lock, std::chrono::microseconds(micros));
    }
    void Close() override {
        if (pcm_) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
        }
    }

private:
    // Capture needs an explicit start after recovery, which prepares the stream. A failed recovery
    // sets failed_ instead.
    void recover(int err) {
        if (snd_pcm_recover(pcm_, err, 1) < 0) {
            fail("read", err);
            return;
        }
        snd_pcm_start(pcm_);
    }
    void fail(const char* what, int error) {
        failed_ = true;
        platform::diag::Printf("audio: ALSA device '%s' failed in %s: %s; recording silence\n", name_.c_str(), what,
                               snd_strerror(error));
    }

    snd_pcm_t* pcm_;
    const int64_t rate_;
    const int64_t block_;
    const std::string name_;
    std::vector<char> pending_;
    bool failed_ = false;
};

// ALSA's own messages go to the diagnostics sink instead of straight to stderr.
void alsaMessage(const char* file, int line, const char* function, int err, const char* format, ...) {
    // vsnprintf cuts longer messages to 511 characters.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platform::diag::Printf("audio: ALSA %s:%d (%s): %s%s%s\n", file ? file : "?", line, function ? function : "?",
                           text, err ? ": " : "", err ? snd_strerror(err) : "");
}

// "device" or "capture device", as the diagnostic lines name them.
const char* DeviceWord(snd_pcm_stream_t stream) {
    return stream == SND_PCM_STREAM_CAPTURE ? "capture device" : "device";
}

// Opens the device without blocking, so that a busy device fails at once instead of
// hanging; false with one diagnostic line.
bool OpenPcm(const std::string& name, snd_pcm_stream_t stream, snd_pcm_t** pcm) {
    // SND_PCM_NONBLOCK applies to the open and stays on unless the caller clears it, as
    // OpenWaveOut does.
    const int err = snd_pcm_open(pcm, name.c_str(), stream, SND_PCM_NONBLOCK);
    if (err >= 0) return true;
    platform::diag::Printf("audio: cannot open ALSA %s '%s': %s\n", DeviceWord(stream), name.c_str(), snd_strerror(err));
    return false;
}

// Sets the format with `latencyMicros` of device buffer; false, with one diagnostic line and
// the device closed, when the device refuses it.
bool SetPcmFormat(snd_pcm_t* pcm, const std::string& name, snd_pcm_stream_t stream, const WAVEFORMATEX& format,
                  unsigned latencyMicros) {
    // 8 bits map to unsigned 8-bit samples; every other width is treated as signed 16-bit
    // little-endian. The 1 allows ALSA to resample in software.
    const snd_pcm_format_t sampleFormat = format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    const int err = snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels,
                                       format.nSamplesPerSec, 1, latencyMicros);
    if (err >= 0) return true;
    platform::diag::Printf("audio: ALSA %s '%s' refuses %u Hz, %u channels, %u bits: %s\n", DeviceWord(stream),
                           name.c_str(), format.nSamplesPerSec, format.nChannels, format.wBitsPerSample, snd_strerror(err));
    // The device is closed here, so callers only return on false.
    snd_pcm_close(pcm);
    return false;
}

}  // namespace

AlsaAudioBackend::AlsaAudioBackend(std::string defaultDevice) : defaultDevice_(std::move(defaultDevice)) {
    // An empty name is replaced with "default". The error handler is process-wide, so call_once
    // installs it once for all backends.
    if (defaultDevice_.empty()) defaultDevice_ = "default";
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(alsaMessage); });
}

std::vector<AudioDeviceInfo> AlsaAudioBackend::Devices(AudioDirection direction) {
    std::vector<AudioDeviceInfo> devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return devices;
    const char* wanted = direction == AudioDirection::Output ? "Output" : "Input";
    // An IOID hint that is null lists the device for both directions. Newlines in descriptions
    // become spaces so that each name stays one line. The three strings are freed on every pass;
    // free of null does nothing.
    for (void** h = hints; *h; ++h) {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* desc = snd_device_name_get_hint(*h, "DESC");
        char* io = snd_device_name_get_hint(*h, "IOID");  // null: both directions
        if (name && (!io || std::string(io) == wanted)) {
            std::string text = desc ? desc : name;
            std::replace(text.begin(), text.end(), '\n', ' ');
            devices.push_back({name, text, direction});
        }
        std::free(name);
        std::free(desc);
        std::free(io);
    }
    snd_device_name_free_hint(hints);
    return devices;
}

AudioResult AlsaAudioBackend::OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                                          std::unique_ptr<WaveOut>* out) {
    if (!out) return AudioResult::InvalidParameter;
    // out is cleared first, so every failure leaves it empty.
    out->reset();
    if (!IsPlayableFormat(format)) return AudioResult::BadFormat;
    const std::string name = device.empty() ? defaultDevice_ : device;
    snd_pcm_t* pcm = nullptr;
    if (!OpenPcm(name, SND_PCM_STREAM_PLAYBACK, &pcm)) return AudioResult::BadDevice;
    // Playback writes block, but only for one chunk, since Write caps its frames.
    snd_pcm_nonblock(pcm, 0);  // writes block
    if (!SetPcmFormat(pcm, name, SND_PCM_STREAM_PLAYBACK, format, kLatencyMicros)) return AudioResult::BadFormat;
    // ALSA starts a stream only once its whole buffer is full: a voice shorter than that
    // would never start. Start as soon as one write's worth is there.
    snd_pcm_sw_params_t* sw = nullptr;
    if (snd_pcm_sw_params_malloc(&sw) == 0) {
        // Example: 44100 Hz sets a start threshold of 882 frames, one write's worth.
        const auto chunk = static_cast<snd_pcm_uframes_t>(std::max<int64_t>(format.nSamplesPerSec * kChunkMs / 1000, 1));
        if (snd_pcm_sw_params_current(pcm, sw) == 0 && snd_pcm_sw_params_set_start_threshold(pcm, sw, chunk) == 0)
            snd_pcm_sw_params(pcm, sw);
        snd_pcm_sw_params_free(sw);
    }
    *out = std::make_unique<StreamWaveOut>(std::make_unique<AlsaSink>(pcm, format, name), format, std::move(done));
    return AudioResult::Ok;
}

AudioResult AlsaAudioBackend::WaveInFormats(const std::string& device, uint32_t* formats) {
    // Zeroed first, so a failing device reports no formats.
    if (formats) *formats = 0;
    const std::string name = device.empty() ? defaultDevice_ : device;
    snd_pcm_t* pcm = nullptr;
    if (!OpenPcm(name, SND_PCM_STREAM_CAPTURE, &pcm)) return AudioResult::BadDevice;
    snd_pcm_hw_params_t* hw = nullptr;
    if (snd_pcm_hw_params_malloc(&hw) < 0) {
        snd_pcm_close(pcm);
        return AudioResult::NoMemory;
    }
    uint32_t mask = 0;
    for (uint32_t rate : {11025u, 22050u, 44100u})
        for (unsigned channels : {1u, 2u}) {
            // Each of the 3 rates × 2 channel counts is tested on a fresh full configuration
            // space. Only interleaved signed 16-bit is tested.
            if (snd_pcm_hw_params_any(pcm, hw) < 0) continue;
            if (snd_pcm_hw_params_test_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
                snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE) == 0 &&
                snd_pcm_hw_params_test_channels(pcm, hw, channels) == 0 &&
                snd_pcm_hw_params_test_rate(pcm, hw, rate, 0) == 0)
                mask |= RecordFormatBit(rate, uint16_t(channels));
        }
    snd_pcm_hw_params_free(hw);
    snd_pcm_close(pcm);
    if (formats) *formats = mask;
    return AudioResult::Ok;
}

AudioResult AlsaAudioBackend::OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                                         std::unique_ptr<WaveIn>* out) {
    if (!out) return AudioResult::InvalidParameter;
    out->reset();
    if (!IsPlayableFormat(format)) return AudioResult::BadFormat;
    const std::string name = device.empty() ? defaultDevice_ : device;
    snd_pcm_t* pcm = nullptr;
    // The capture device stays non-blocking, which Read depends on to return what is available
    // without waiting.
    if (!OpenPcm(name, SND_PCM_STREAM_CAPTURE, &pcm)) return AudioResult::BadDevice;
    // Half a second of device buffer: the stream thread reads every 20 ms at the latest.
    if (!SetPcmFormat(pcm, name, SND_PCM_STREAM_CAPTURE, format, 500000)) return AudioResult::BadFormat;
    *out = std::make_unique<StreamWaveIn>(std::make_unique<AlsaCaptureSource>(pcm, format, name), format,
                                          std::move(done));
    return AudioResult::Ok;
}

AudioResult AlsaAudioBackend::OpenMixer(const std::string& device, std::unique_ptr<Mixer>* out) {
    // Maps the PCM name to a card name first, e.g. "hw:1,0" to "hw:1".
    return OpenAlsaMixer(AlsaMixerCardOf(device.empty() ? defaultDevice_ : device), out);
}

}  // namespace platform::audio
