/*
 * Implements the build engine. The engine checks the properties set on its pins, spools pushed
 * audio and video into an uncompressed AVI in an owned temporary folder, and, in DoneEncoding,
 * reads that spool back and writes the .rm through MovieWriter with the first audience's codecs
 * and bit rates. The calls must come in this order: audio and video properties, output file and
 * audience, PrepareToEncode, the Encode calls, then DoneEncoding or Abort. A list of library
 * folders, shared by the whole process, is kept apart from any engine and guarded by a mutex.
 */
#include "exporters/rmbridge/engine/BuildEngine.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/io/TempDir.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/MovieWriter.h"

namespace rmbe {

namespace {

// The spool folders in the temporary folder, each owned by its encoding process.
constexpr const char* kSpoolPrefix = "qv-rmbe-";

// Indexes 0 to 8 match kAudiences; the first three carry real_144 sound at 8000 bps and the rest
// ac3.
const Audience kTable[kAudiences] = {
    {"28k dial-up modem", 16000, "real_144", 8000},
    {"56k dial-up modem", 26000, "real_144", 8000},
    {"Single ISDN", 40000, "real_144", 8000},
    {"Dual ISDN", 80000, "ac3", 32000},
    {"Corporate LAN", 150000, "ac3", 64000},
    {"256k DSL or cable modem", 200000, "ac3", 96000},
    {"384k DSL or cable modem", 300000, "ac3", 96000},
    {"512k DSL or cable modem", 400000, "ac3", 128000},
    {"Broadband", 600000, "ac3", 192000},
};

// Function-local statics, built on first use and shared by every engine in the process.
std::mutex& pathMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& accessPath() {
    static std::vector<std::string> p;
    return p;
}

}  // namespace

// Out-of-range indexes fall back to entry 0, so 12 yields the 28k dial-up entry.
const Audience& AudienceAt(int index) { return kTable[index < 0 || index >= kAudiences ? 0 : index]; }

bool ClipProperties::SetOutputFilename(const std::string& path) {
    // Refuses empty paths and paths that end in a folder separator.
    if (path.empty() || path.back() == '/') return false;
    output = path;
    return true;
}

bool TargetSettings::SetSetting1(int v) {
    if (v < 0) return false;
    setting1 = v;
    return true;
}

bool TargetSettings::SetSetting2(int v) {
    if (v < 0) return false;
    setting2 = v;
    return true;
}

bool TargetSettings::AddAudience(int index) {
    if (index < 0 || index >= kAudiences) return false;
    audiences.push_back(index);
    return true;
}

struct BuildEngine::Spool {
    platform::io::PrivateTempDir dir;
    platform::media::AviWriter writer;
    std::string path;
    bool open = false;
};

// All four pins start enabled.
BuildEngine::BuildEngine()
    : pins_{{kAudioMime, true}, {kVideoMime, true}, {kEventMime, true}, {kImageMapMime, true}} {}

BuildEngine::~BuildEngine() { Abort(); }

bool BuildEngine::EnablePin(const std::string& mime, bool enabled) {
    for (auto& p : pins_)
        if (p.mime == mime) {
            p.enabled = enabled;
            return true;
        }
    return false;
}

bool BuildEngine::SetMeta(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    meta_.emplace_back(name, value);
    return true;
}

bool BuildEngine::SetAudioProperties(int channels, int rate, int bits) {
    // Refuses 7999 and 48001 Hz, accepts both 8000 and 48000, and accepts only 8- or 16-bit
    // samples.
    if (channels < 1 || channels > 8 || rate < 8000 || rate > 48000 || (bits != 8 && bits != 16)) return false;
    channels_ = channels;
    rate_ = rate;
    bits_ = bits;
    return true;
}

bool BuildEngine::SetVideoProperties(int width, int height, int, int, double frameRate) {
    // Written as !(a && b) so that a NaN frame rate is refused too.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || !(frameRate > 0 && frameRate <= 120)) return false;
    width_ = width;
    height_ = height;
    frameRate_ = frameRate;
    return true;
}

uint32_t BuildEngine::PreferredAudioSampleSize() const {
    // A tenth of a second of whole frames: 44100 Hz stereo 16-bit gives 4410 × 4 = 17640 bytes;
    // 22050 Hz truncates to 2205 frames.
    return static_cast<uint32_t>(rate_ / 10) * static_cast<uint32_t>(channels_ * bits_ / 8);
}

bool BuildEngine::PrepareToEncode(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (clip_.output.empty()) return fail("no output file");
    // A zero width or rate means that setter never succeeded.
    if (!width_ || !rate_) return fail("the audio or video pin is not set up");
    if (target_.audiences.empty()) return fail("no target audience");
    // Drops any earlier spool before making a new one.
    Abort();
    spool_ = std::make_unique<Spool>();
    // Owned, so that the spool of an encoder that was killed goes with the next one's sweep.
    platform::io::SweepDeadTempDirs(platform::io::SystemTempPath(), kSpoolPrefix);
    if (!spool_->dir.CreateOwned(kSpoolPrefix, {}, error)) return false;
    spool_->path = spool_->dir.file("spool.avi");
    platform::media::AviVideoSetup v;
    v.width = width_;
    v.height = height_;
    // A whole rate such as 10 is written as 10/1, and 29.97 as 29970/1000.
    if (frameRate_ == std::floor(frameRate_)) {
        v.rate = static_cast<uint32_t>(frameRate_);
        v.scale = 1;
    } else {
        v.rate = static_cast<uint32_t>(std::lround(frameRate_ * 1000));
        v.scale = 1000;
    }
    v.handler = platform::media::FourCC("DIB ");
    // BMP rows are padded to 4 bytes: width 30 gives 90 bytes, padded to 92, times 22 rows gives
    // 2024.
    v.imageSize = static_cast<uint32_t>((width_ * 3 + 3) & ~3) * static_cast<uint32_t>(height_);
    WAVEFORMATEX a{};
    // Format tag 1 is uncompressed PCM.
    a.wFormatTag = 1;
    a.nChannels = static_cast<uint16_t>(channels_);
    a.nSamplesPerSec = static_cast<uint32_t>(rate_);
    a.wBitsPerSample = static_cast<uint16_t>(bits_);
    // Stereo 16-bit gives a block of 4 bytes and 4 × rate bytes per second.
    a.nBlockAlign = static_cast<uint16_t>(channels_ * bits_ / 8);
    a.nAvgBytesPerSec = a.nSamplesPerSec * a.nBlockAlign;
    if (!spool_->writer.OpenNew(spool_->path, v, &a, error)) return false;
    spool_->open = true;
    return true;
}

bool BuildEngine::EncodeAudio(std::span<const uint8_t> samples, int64_t, int64_t, bool) {
    // Refuses pushes before PrepareToEncode and after DoneEncoding or Abort.
    if (!spool_ || !spool_->open) return false;
    const size_t block = static_cast<size_t>(channels_ * bits_ / 8);
    // Blocks holding a partial sample frame are refused; the times and the last flag are not used.
    return samples.size() % block == 0 && spool_->writer.WriteAudio(samples);
}

bool BuildEngine::EncodeVideo(std::span<const uint8_t> pixels, uint32_t imageSize, int64_t, bool) {
    if (!spool_ || !spool_->open) return false;
    const uint32_t expected = static_cast<uint32_t>((width_ * 3 + 3) & ~3) * static_cast<uint32_t>(height_);
    // Longer buffers are accepted, but only the first expected bytes are written.
    if (imageSize != expected || pixels.size() < expected) return false;
    return spool_->writer.WriteVideo(pixels.first(expected), true);
}

bool BuildEngine::DoneEncoding(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Abort();
        return false;
    };
    // fail also calls Abort, so every failure path drops the spool.
    if (!spool_ || !spool_->open) return fail("not prepared");
    if (notification_) notification_->OnStart();
    std::string why;
    // Cleared before Close so that Abort, reached through fail, does not call writer.Abort on a
    // writer that has already closed.
    spool_->open = false;
    if (!spool_->writer.Close(&why)) return fail(why);
    auto source = platform::media::OpenAviMovieSource(spool_->path, &why);
    if (!source) return fail(why);
    // Only the first audience added sets the codecs and bit rates.
    const Audience& audience = AudienceAt(target_.audiences.front());
    platform::media::MovieSettings s;
    s.container = "rm";
    // Falls back to rv10 when this FFmpeg build has no rv20 encoder.
    s.videoCodec = platform::media::MovieWriter::HasEncoder("rv20") ? "rv20" : "rv10";
    s.videoBitRate = audience.videoBitRate;
    s.audioCodec = audience.audioCodec;
    s.audioBitRate = audience.audioBitRate;
    s.metadata = {{"title", clip_.title}, {"author", clip_.author}, {"copyright", clip_.copyright}};
    for (const auto& m : meta_) s.metadata.push_back(m);
    platform::media::MovieWriter writer;
    // With no notification the writer always continues; otherwise OnProgress's answer is handed
    // back to it.
    writer.SetProgress([this](int p) { return !notification_ || notification_->OnProgress(p); });
    const bool ok = writer.Write(*source, s, clip_.output, &why);
    // The source reads the spool file, so it is released before the spool folder is dropped.
    source.reset();
    spool_.reset();
    if (!ok) return fail(why);
    if (notification_) notification_->OnDone();
    return true;
}

void BuildEngine::Abort() {
    // Only a writer still open is aborted; resetting spool_ then destroys the folder object.
    if (spool_ && spool_->open) spool_->writer.Abort();
    spool_.reset();
}

long RMACreateRMBuildEngine(std::unique_ptr<BuildEngine>& out) {
    // -1 when the movie writer has no rm muxer.
    if (!platform::media::MovieWriter::HasMuxer("rm")) return -1;
    out = std::make_unique<BuildEngine>();
    return 0;
}

long SetDLLAccessPath(const char* list) {
    if (!list) return -1;
    std::vector<std::string> entries;
    // Splits a list of NUL-ended entries ending in an empty one: "A=x\0B=y\0\0" gives {"A=x",
    // "B=y"}, and a lone "\0" clears the list.
    for (const char* p = list; *p; p += std::strlen(p) + 1) entries.emplace_back(p);
    std::lock_guard<std::mutex> lock(pathMutex());
    // Replaces the whole list at once under the lock.
    accessPath() = std::move(entries);
    return 0;
}

std::vector<std::string> DLLAccessPath() {
    std::lock_guard<std::mutex> lock(pathMutex());
    // Returns a copy taken under the lock.
    return accessPath();
}

}  // namespace rmbe
