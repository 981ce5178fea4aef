// The job's frames and wave: each pose built from the keys with the face scene, drawn into
// the scene's off-screen context, read back as 24-bit pixels and written as numbered BMP
// files; the voice written as a PCM wave file.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/DigitHelper.h"
#include "kernel/job/AmrWriter.h"
#include "kernel/job/BlinkState.h"
#include "kernel/job/FrameTiming.h"
#include "kernel/job/FrameWriter.h"
#include "kernel/job/GifFrames.h"
#include "kernel/job/JobWork.h"
#include "kernel/job/RenderJob.h"
#include "kernel/player/FacePose.h"
#include "kernel/player/IdleTables.h"
#include "platform/diag/Diagnostics.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/FileFlusher.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"
#include "render/RKContext.h"
#include "render/face/Show.h"

namespace kernel {
namespace {

class FrameJobWork final : public JobWork {
public:
    bool RenderFrames(CRenderJob& job, const std::string& path) override { return Render(job, path, nullptr); }
    bool CheckFrames(CRenderJob& job, const std::string& path) override { return FramesFit(job, path, true); }
    std::unique_ptr<FrameList> RenderFrameList(CRenderJob& job) override {
        auto list = std::make_unique<GifFrameList>();
        return Render(job, {}, list.get()) ? std::move(list) : nullptr;
    }
    bool WriteGif(CRenderJob& job, const std::string& path, FrameList& frames) override {
        std::string why;
        if (!static_cast<GifFrameList&>(frames).Write(path, job.Colours(), &why)) {
            job.SetJobError(why);
            return false;
        }
        return job.ReportStep(1, 1);
    }
    bool WriteWave(CRenderJob& job, const std::string& path, bool forAmr) override;
    bool RunAmrConverter(CRenderJob& job, const std::string& amrPath, int mode, const std::string& wavePath) override;
    int OptimizeGif(CRenderJob&, const std::string&) override { return 0; }

private:
    // With a list the frames are appended to it instead of being written.
    bool Render(CRenderJob& job, const std::string& path, GifFrameList* list);
    // `firstFrameMs`: the time of the first frame the pose shows, where a blink may start;
    // `silentFrom`: the time from which no key opens the mouth again.
    void Pose(CRenderJob& job, CShow& show, const VisualKey& k, int64_t t, int64_t firstFrameMs, int64_t lastKeyTime,
              int64_t silentFrom, double duration);
    bool Capture(CRenderJob& job, CShow& show);
    bool FramesFit(CRenderJob& job, const std::string& path, bool files);

    CFacePose pose_;
    BlinkState blink_;
    uint32_t clock_ = 0;  // animation time of the pose, the scene's level clock
};

// The time a frame shows, in milliseconds.
int64_t FrameMs(int64_t frame, int fps) { return frame * 1000 / fps; }

void DeleteFrames(const std::string& path, int count) {
    for (int i = 0; i < count; ++i) std::remove(FrameFileName(path, i).c_str());
}

// Frames need room: a rendering that cannot fit on the volume of its files is refused
// before the first frame. Frames written over older ones of the same name only need the
// difference (each replaces its older self once whole).
bool RoomForFrames(const std::string& path, int64_t frames, int width, int height, std::string& why) {
    const platform::fs::VolumeInfo volume = platform::fs::QueryVolume(path);
    if (!volume.ok) return true;  // nothing known: the writes themselves will tell
    const int64_t needed = FrameBytesNeeded(path, frames, width, height);
    if (needed <= volume.freeBytes) return true;
    why = path + ": " + std::to_string(frames) + " frames need " + std::to_string(needed) + " bytes, " +
          std::to_string(volume.freeBytes) + " are free on " + volume.mountPoint;
    platform::diag::Print("Frames: " + why + "\n");
    return false;
}

// The time from which no key opens the mouth any more: that of the key after the last one
// that opens it (none: from the start; the last key opens it: never).
int64_t SilentFrom(std::span<const VisualKey> keys) {
    for (size_t i = keys.size(); i-- > 0;)
        if (keys[i].mouthPresent && !keys[i].closeMouth && keys[i].mouthHeight > 0)
            return i + 1 < keys.size() ? int64_t(keys[i + 1].time) : INT64_MAX;
    return INT64_MIN;
}

std::span<const VisualKey> AnimatedKeys(CRenderJob& job) {
    return {job.Keys().Keys().data(), AnimatedKeyCount(job.Keys().Keys(), job.Voice().durationMs)};
}

// The frames' count within what four-digit names allow, and (for files) room for them.
bool FrameJobWork::FramesFit(CRenderJob& job, const std::string& path, bool files) {
    const std::span<const VisualKey> keys = AnimatedKeys(job);
    if (keys.empty() || job.Fps() < 1) return true;  // nothing to render: the rendering tells
    const int64_t frames = RenderedFrameCount(keys, job.Fps());
    if (frames > kMaxFrameFiles) {
        platform::diag::Printf("Frames: %lld frames, more than the %lld that four-digit names allow\n",
                               static_cast<long long>(frames), static_cast<long long>(kMaxFrameFiles));
        job.SetJobError(path + ": " + std::to_string(frames) + " frames, more than the " +
                        std::to_string(kMaxFrameFiles) + " that four-digit names allow");
        return false;
    }
    if (std::string why; files && !RoomForFrames(path, frames, job.Width(), job.Height(), why)) {
        job.SetJobError(why);
        return false;
    }
    return true;
}

bool FrameJobWork::Render(CRenderJob& job, const std::string& path, GifFrameList* list) {
    CShow* show = job.Face().Scene();
    const int fps = job.Fps();
    const std::span<const VisualKey> keys = AnimatedKeys(job);
    if (!show || !show->Context() || keys.empty() || fps < 1) {
        job.ReportError(kErrorCapture);
        return false;
    }
    if (!FramesFit(job, path, !list)) {
        job.ReportError(kErrorFrameWrite);
        return false;
    }
    struct RestoreClock {
        CShow* show;
        CShow::TickSource before;
        ~RestoreClock() { show->SetTickSource(std::move(before)); }
    } restore{show, show->GetTickSource()};
    show->SetTickSource([this] { return clock_; });

    // Every rendering starts at rest and draws its random choices from the job's seed; the
    // idle channels wait their first countdown, so the first frame is the rest pose.
    job.SetIdleMode(1);
    pose_.Restart(*show, blink_, job.Rng(), job.RandomSeed());
    pose_.StartIdle(idle::kIdleSets[1], job.Rng());

    const size_t n = keys.size();
    const int64_t lastKeyTime = keys[n - 1].time;
    const int64_t silentFrom = SilentFrom(keys);
    const double duration = job.Voice().durationMs;
    int written = 0;
    int64_t done = 0;

    auto draw = [&] {
        show->ApplyMorphs();
        show->DrawScene(nullptr);
        show->RestoreMeshes();
    };
    // The eyelid closure of the picture drawn for the pose (-1: none drawn yet). A blink goes
    // on from frame to frame between the poses: each frame shows the lids where they are at
    // its own time.
    int lids = -1;
    // The frames go on to the disk while the next ones are drawn; they are flushed together
    // once the last one is written.
    platform::io::FileFlusher flusher;
    auto emit = [&](int64_t upTo) {
        for (; done < upTo; ++done) {
            if (const int closure = blink_.ClosureAt(FrameMs(done, fps)); closure != lids) {
                show->CloseEyelids(closure);
                draw();
                lids = closure;
            }
            if (!Capture(job, *show)) {
                job.ReportError(kErrorCapture);
                return false;
            }
            if (list) {
                if (!list->Append(job.FrameBuffer().data(), job.Width(), job.Height(), 100 / fps)) return false;
                continue;
            }
            if (std::string why; !WriteBmp24(FrameFileName(path, int(done)), job.FrameBuffer(), job.Width(),
                                             job.Height(), &why, job.FramesStaged())) {
                job.SetJobError(why);
                job.ReportError(kErrorFrameWrite);
                DeleteFrames(path, written);
                written = 0;
                return false;
            }
            flusher.Add(FrameFileName(path, int(done)));
            ++written;
        }
        return true;
    };
    // The first frame is the model at rest, as its photo shows it; the keys pose the frames
    // after it.
    show->ClearMorphs();
    if (!emit(1)) return false;
    // so are the frames before the first key's time
    if (!emit(FramesAtRest(keys, fps))) return false;

    const bool walked = WalkFrameSteps(
        keys, fps,
        [&](size_t b, int64_t t, int64_t f) {
            clock_ = uint32_t(std::clamp<int64_t>(t, 0, UINT32_MAX));
            Pose(job, *show, keys[b], t, FrameMs(done, fps), lastKeyTime, silentFrom, duration);
            lids = -1;
            return emit(f);
        },
        [&](size_t b) { return job.ReportStep(int64_t(b), int64_t(n)); });
    if (!walked) return false;
    // two closing frames with the last pose
    lids = -1;
    if (!emit(done + 2)) return false;
    if (!list) {
        // The frames and their folder reach the disk; other programs' writes are not waited for.
        if (std::string why; !flusher.Finish(&why)) {
            job.SetJobError(why);
            job.ReportError(kErrorFrameWrite);
            return false;
        }
    }
    if (!list) job.SetFramesWritten(written);  // the cap of GetVisualCount follows BMP renderings only
    // The walk reports the keys begun; the finished rendering is the whole of its stage.
    return job.ReportStep(1, 1);
}

void FrameJobWork::Pose(CRenderJob& job, CShow& show, const VisualKey& k, int64_t t, int64_t firstFrameMs,
                        int64_t lastKeyTime, int64_t silentFrom, double duration) {
    PlayerRandom& rng = job.Rng();
    const int fps = job.Fps();
    // A key with the mouth at rest (as over silences) closes it at once: the lips shut as the
    // sound stops instead of easing shut through the pause.
    pose_.TakeKeyMouth(k, !k.closeMouth && !(k.mouthWidth == 128 && k.mouthHeight == 0));
    CFacePose::Style style;
    // Once the voice is over, or close to the last key, the face comes to rest: no glance,
    // the idle channels fade out, and no blink starts there either, so that a rendering
    // ends with the eyes open as the photo has them.
    const bool going = k.time < duration - 1 && t + 8000 / fps < lastKeyTime;
    style.glance = going;
    // After the last sound the mouth is the photo's again at once, however few keys follow:
    // the idle channels (which move the lips too) stop there.
    style.idle = going && t < silentFrom ? &idle::kIdleSets[1] : nullptr;
    style.idleAtOnce = t >= silentFrom;
    // Levels are 0..255; a key from a file may hold any value.
    const int levelPercent = int(std::clamp<int32_t>(k.expressionLevel, 0, 255) * 100 / 256);
    pose_.Build(show, rng, k.expressionIndex, levelPercent, style,
                [&] { return blink_.StepAt(firstFrameMs, k.time < duration - 1, t + 8000 / fps < lastKeyTime, rng); });
}

bool FrameJobWork::Capture(CRenderJob& job, CShow& show) {
    RKContext* c = show.Context();
    std::vector<uint8_t>& buffer = job.FrameBuffer();
    if (!c || c->width != job.Width() || c->height != job.Height()) return false;
    if (buffer.size() != size_t(c->width) * size_t(c->height) * 3) return false;
    return rkReadBuffer(RK_COLOR_BUFFER, buffer.data(), RK_BUFFER_24, c) != 0;
}

// Sample blocks at `rate` that cover the frames a rendering of the job makes (0 before the
// frame rate is set or without keys).
uint64_t FrameBlocks(CRenderJob& job, uint32_t rate) {
    const int fps = job.Fps();
    const std::span<const VisualKey> keys = AnimatedKeys(job);
    if (fps < 1 || keys.empty()) return 0;
    const uint64_t frames = uint64_t(RenderedFrameCount(keys, fps));
    return (frames * rate + uint64_t(fps) - 1) / uint64_t(fps);
}

int TargetRate(int rate, bool forAmr) {
    if (forAmr || rate <= 9000) return 8000;
    if (rate <= 16000) return 11025;
    if (rate <= 32000) return 22050;
    return 44100;
}

bool FrameJobWork::WriteWave(CRenderJob& job, const std::string& path, bool forAmr) {
    const JobVoice& voice = job.Voice();
    WAVEFORMATEX format{};
    std::vector<uint8_t> converted;  // the samples when they are not the voice's own
    std::span<const uint8_t> data;
    if (!voice.HasPcm()) {
        format.wFormatTag = 1, format.nChannels = 1, format.nSamplesPerSec = 22050;
        format.nAvgBytesPerSec = 44100, format.nBlockAlign = 2, format.wBitsPerSample = 16;
        converted.assign(format.nAvgBytesPerSec, 0);
        data = converted;
    } else {
        const WAVEFORMATEX& in = voice.format;
        const int rate = int(in.nSamplesPerSec), block = in.nBlockAlign ? in.nBlockAlign : 2;
        const int target = TargetRate(rate, forAmr);
        format = in;
        format.cbSize = 0;
        format.nSamplesPerSec = uint32_t(target);
        format.nAvgBytesPerSec = uint32_t(target) * uint32_t(block);
        if (target == rate || rate <= 0) {
            data = voice.pcm;
        } else {
            const uint64_t inBlocks = voice.pcm.size() / size_t(block);
            const uint64_t outBlocks = (uint64_t(voice.pcm.size()) * uint64_t(target) + uint64_t(rate) * block - 1) /
                                       (uint64_t(rate) * uint64_t(block));
            converted.resize(size_t(outBlocks) * size_t(block));
            for (uint64_t i = 0; i < outBlocks && inBlocks > 0; ++i) {
                const uint64_t from = std::min(i * uint64_t(rate) / uint64_t(target), inBlocks - 1);
                std::copy_n(voice.pcm.begin() + ptrdiff_t(from * uint64_t(block)), block,
                            converted.begin() + ptrdiff_t(i * uint64_t(block)));
            }
            data = converted;
        }
    }
    // The sound lasts as long as the frames of the job at least, so that a movie made of
    // both has sound under its last frames too: silence follows the voice where the
    // frames run on past its end (the two closing frames, the last key's pose).
    const uint32_t block = format.nBlockAlign ? format.nBlockAlign : 2;
    const uint64_t soundBlocks = data.size() / block;
    const uint64_t coverBlocks = FrameBlocks(job, format.nSamplesPerSec);
    const uint64_t silence = coverBlocks > soundBlocks ? (coverBlocks - soundBlocks) * block : 0;
    const uint8_t quiet = format.wBitsPerSample == 8 ? 0x80 : 0;
    if (data.size() + silence > 0xFFFFFF00u) {
        job.SetJobError(path + ": " + std::to_string(data.size() + silence) + " bytes of sound, more than a WAV file holds");
        job.ReportError(kErrorWaveData);
        return false;
    }
    // The file is the header, the samples, the silence after them and a pad byte after an
    // odd count, sent in blocks straight from where they are.
    const size_t sound = data.size() + size_t(silence);
    const std::vector<uint8_t> header = platform::wave::WavHeader(format, sound);
    const size_t total = header.size() + sound + (sound & 1);
    auto piece = [&](size_t at, size_t n, uint8_t* to) {
        for (size_t k = 0; k < n; ++k, ++at)
            to[k] = at < header.size()                 ? header[at]
                    : at - header.size() < data.size() ? data[at - header.size()]
                    : at - header.size() < sound       ? quiet
                                                       : 0;
    };
    platform::io::AtomicFileWriter out;
    std::string why;
    if (!out.Open(path, &why)) {
        job.SetJobError(why);
        job.ReportError(kErrorWaveCreate);
        return false;
    }
    constexpr size_t kBuffer = 16384;
    std::vector<uint8_t> buffer(kBuffer);
    for (size_t at = 0; at < total; at += kBuffer) {
        const size_t n = std::min(kBuffer, total - at);
        piece(at, n, buffer.data());
        if (!out.Write(buffer.data(), n)) {
            out.Commit(&why);  // gives the write's reason
            job.SetJobError(why);
            job.ReportError(kErrorWaveData);
            return false;
        }
        if (!job.ReportStep(int64_t(at + n), int64_t(total))) return false;
    }
    if (!out.Commit(&why)) {
        job.SetJobError(why);
        job.ReportError(kErrorWaveData);
        return false;
    }
    return true;
}

// The intermediate 8000 Hz wave becomes the AMR file; the wave is deleted whatever the
// outcome. An encoder failure is a failure.
bool FrameJobWork::RunAmrConverter(CRenderJob& job, const std::string& amrPath, int mode, const std::string& wavePath) {
    platform::wave::WavData wav;
    const bool read = platform::wave::ReadWavFile(wavePath, wav);
    std::remove(wavePath.c_str());
    if (!read || wav.format.nSamplesPerSec != 8000 || wav.format.wBitsPerSample != 16 || wav.format.nChannels != 1)
        return false;
    std::vector<int16_t> samples(wav.data.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(wav.data[2 * i] | (wav.data[2 * i + 1] << 8)));
    const std::vector<uint8_t> amr =
        EncodeAmr(samples, mode, [&job](int64_t done, int64_t total) { return job.ReportStep(done, total); });
    return !amr.empty() && platform::io::WriteFileAtomically(amrPath, amr);
}

}  // namespace

std::unique_ptr<JobWork> MakeFrameJobWork() { return std::make_unique<FrameJobWork>(); }

}  // namespace kernel
