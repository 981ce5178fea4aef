// Frames and the wave file of a short script over the synthetic sample model; renderings
// that repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <magick/MagickCore.h>
#include <opencore-amrnb/interf_dec.h>

#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/DigitHelper.h"
#include "kernel/job/AmrWriter.h"
#include "kernel/job/FrameTiming.h"
#include "kernel/job/FrameWriter.h"
#include "kernel/job/JobServices.h"
#include "kernel/job/RenderJob.h"
#include "kernel/job/tests/TestScript.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptFile.h"

namespace {

using kernel::testing::WriteScript;

std::string Source(const std::string& relative) { return kernel::testing::SourceFile(relative, "../.."); }
using kernel::testing::ReadBytes;

class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Create("qv-frames-"));
        job.InitPlayer();
        ASSERT_TRUE(job.CreateContext(256, 256));
        ASSERT_EQ(job.LoadTjm(Source("data/models/synthetic.tjm").c_str()), 1);
        job.SetRandomSeed(7);
    }
    int CountFrames(const std::string& frames) {
        int n = 0;
        while (platform::io::ReadFileBytes(FrameFileName(frames, n), scratch)) ++n;
        return n;
    }
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    kernel::CRenderJob job{0, kernel::MakeJobServices()};
    std::vector<uint8_t> scratch;
};

TEST_F(Frames, ScriptRendersToFramesAndWave) {
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {500, 255, 160}, {1000, 0, 128}}, 1200);
    ASSERT_EQ(job.LoadTps(script.c_str()), 1);
    ASSERT_EQ(job.SetAnimation(10, 96, 112, 256, 1), 1);
    const std::string frames = dir.path() + "/f.bmp";
    ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
    // steps of 250 ms: last frames 0, 3, 5 | 8, 10 | 12, then two closing frames
    EXPECT_EQ(CountFrames(frames), 14);
    EXPECT_EQ(job.GetVisualCount(), 10);  // the last key's time x fps

    const std::vector<uint8_t> closed = ReadBytes(FrameFileName(frames, 1)), closedToo = ReadBytes(FrameFileName(frames, 2)),
                               open = ReadBytes(FrameFileName(frames, 9));
    ASSERT_EQ(closed.size(), 54u + 96u * 3u * 112u);
    EXPECT_EQ(closed[0], 'B');
    EXPECT_EQ(closed[28], 24);  // bits per pixel
    EXPECT_EQ(closed, closedToo);  // one pose, captured for each frame of its step
    // the open mouth changes pixels, most of them in the lower half (idle motion and blinks
    // may move the brows and eyelids a little)
    int lower = 0, upper = 0;
    for (size_t i = 54; i < closed.size(); ++i)
        if (closed[i] != open[i]) ((111 - int((i - 54) / (96 * 3))) >= 56 ? lower : upper)++;  // bottom-up rows
    EXPECT_GT(lower, 50);
    EXPECT_GT(lower, 2 * upper) << lower << " below, " << upper << " above";

    const std::string wave = dir.path() + "/v.wav";
    ASSERT_EQ(job.ExportWave(wave.c_str(), 0, 0), 1);
    platform::wave::WavData w;
    ASSERT_TRUE(platform::wave::ReadWavFile(wave, w));
    // the codec-1 voice decodes at 8000 Hz, which the wave keeps; silence after it lasts
    // to the end of the 14th frame
    EXPECT_EQ(w.format.nSamplesPerSec, 8000u);
    ASSERT_EQ(w.data.size(), size_t(14 * 8000 / 10 * 2));
    EXPECT_EQ(std::vector<uint8_t>(w.data.begin(), w.data.begin() + ptrdiff_t(job.Voice().pcm.size())), job.Voice().pcm);
    EXPECT_NEAR(double(job.Voice().pcm.size()) / 2 / 8000, 1.2, 0.01);
}

// Each output's job reports its end as 100 percent, so a caller that maps the job onto a
// part of its own bar sees that part filled.
TEST_F(Frames, EveryOutputEndsItsReportsAtAHundred) {
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {500, 255, 160}, {1000, 0, 128}}, 1200);
    ASSERT_EQ(job.LoadTps(script.c_str()), 1);
    ASSERT_EQ(job.SetAnimation(10, 32, 32, 256, 1), 1);
    struct Percents : CProgressInterface {
        std::vector<int> seen;
        int OnProgress(int p) override { return seen.push_back(p), 1; }
    } percents;
    job.SetProgressInterface(&percents);
    const std::pair<const char*, std::function<int()>> outputs[] = {
        {"frames", [&] { return job.RenderBmp((dir.path() + "/p").c_str(), 0); }},
        {"gif", [&] { return job.RenderGif((dir.path() + "/p.gif").c_str()); }},
        {"wave", [&] { return job.ExportWave((dir.path() + "/p.wav").c_str(), 0, 0); }},
    };
    for (const auto& [name, run] : outputs) {
        percents.seen.clear();
        ASSERT_EQ(run(), 1) << name;
        ASSERT_FALSE(percents.seen.empty()) << name;
        EXPECT_EQ(percents.seen.back(), 100) << name;
        EXPECT_TRUE(std::is_sorted(percents.seen.begin(), percents.seen.end())) << name;
    }
    job.SetProgressInterface(nullptr);
}

// Frame i shows the moment i x 1000 / fps: each frame shows the latest pose at or before its
// moment, made for a key whose time has come; the frames before the first key show the rest.
TEST(FrameSteps, NoFrameShowsAPoseBeforeItsTime) {
    struct Case {
        std::vector<int32_t> times;
        int fps;
        int64_t frames;  // with the two closing ones
    };
    const Case cases[] = {
        {{0, 1000}, 25, 27},
        {{0, 300, 428, 454, 822, 854, 870, 899, 1030, 1060, 1400}, 25, 39},
        {{300, 310, 700}, 30, 25},
        {{5, 17, 40, 41, 90}, 12, 5},
        {{INT32_MIN, 0, 500}, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.times) + " at " + std::to_string(c.fps));
        std::vector<VisualKey> keys(c.times.size());
        for (size_t i = 0; i < keys.size(); ++i) keys[i].time = c.times[i];
        struct Pose {
            size_t key;
            int64_t t, from, to;  // frames from .. to - 1
        };
        std::vector<Pose> poses;
        const int64_t rest = std::max<int64_t>(1, kernel::FramesAtRest(keys, c.fps));
        int64_t done = rest;
        ASSERT_TRUE(kernel::WalkFrameSteps(
            keys, c.fps,
            [&](size_t b, int64_t t, int64_t f) {
                poses.push_back({b, t, done, std::max(done, f)});
                done = std::max(done, f);
                return true;
            },
            [](size_t) { return true; }));
        EXPECT_EQ(done + 2, c.frames);
        EXPECT_EQ(kernel::RenderedFrameCount(keys, c.fps), c.frames);
        ASSERT_FALSE(poses.empty());
        for (int64_t i = 1; i < rest; ++i) EXPECT_LT(i * 1000, poses[0].t * c.fps) << "rest frame " << i;
        for (size_t p = 0; p < poses.size(); ++p) {
            EXPECT_LE(int64_t(c.times[poses[p].key]), poses[p].t);
            for (int64_t i = poses[p].from; i < poses[p].to; ++i) {
                EXPECT_GE(i * 1000, poses[p].t * c.fps) << "frame " << i << " before its pose";
                if (p + 1 < poses.size()) {
                    EXPECT_LT(i * 1000, poses[p + 1].t * c.fps) << "frame " << i << " after the next";
                }
            }
        }
    }
}

// The wave lasts as long as the frames: silence follows a voice that ends before them, and a
// voice that outlasts them is written whole.
TEST_F(Frames, WaveCoversTheFrames) {
    struct Case {
        int voiceMs, fps;
        int64_t frames;  // the rendering's
    };
    for (const Case c : {Case{1200, 10, 14}, Case{1000, 25, 27}, Case{3000, 10, 14}}) {
        const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {500, 255, 160}, {1000, 0, 128}},
                                               c.voiceMs);
        ASSERT_EQ(job.LoadTps(script.c_str()), 1);
        ASSERT_EQ(job.SetAnimation(c.fps, 48, 48, 256, 1), 1);
        const std::string frames = dir.path() + "/c" + std::to_string(c.fps) + "-";
        ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
        ASSERT_EQ(CountFrames(frames), c.frames) << c.voiceMs;
        const std::string wave = dir.path() + "/v.wav";
        ASSERT_EQ(job.ExportWave(wave.c_str(), 0, 0), 1);
        platform::wave::WavData w;
        ASSERT_TRUE(platform::wave::ReadWavFile(wave, w));
        const double seconds = double(w.data.size() / w.format.nBlockAlign) / w.format.nSamplesPerSec;
        const double picture = double(c.frames) / c.fps, voice = job.Voice().durationMs / 1000;
        EXPECT_GE(seconds, std::max(picture, voice) - 1e-9) << c.voiceMs << " ms at " << c.fps << " fps";
        EXPECT_LT(seconds, std::max(picture, voice + 1.0 / w.format.nSamplesPerSec) + 1.0 / c.fps) << c.voiceMs;
        // the voice comes first, as it is; the silence after it
        std::vector<uint8_t> voiceBytes = job.Voice().pcm;
        ASSERT_LE(voiceBytes.size(), w.data.size());
        EXPECT_TRUE(std::equal(voiceBytes.begin(), voiceBytes.end(), w.data.begin())) << c.voiceMs;
        EXPECT_TRUE(std::all_of(w.data.begin() + ptrdiff_t(voiceBytes.size()), w.data.end(), [](uint8_t b) { return b == 0; }));
    }
}

// Keys at 0 and 1000 ms at 25 fps: last frames 0, 6, 13, 19, 25 and two closing frames.
TEST_F(Frames, TimingOfTwoKeysAtTwentyFiveFps) {
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {1000, 0, 128}}, 1000);
    ASSERT_EQ(job.LoadTps(script.c_str()), 1);
    ASSERT_EQ(job.SetAnimation(25, 48, 48, 256, 1), 1);
    const std::string frames = dir.path() + "/g";
    ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
    EXPECT_EQ(CountFrames(frames), 27);
    EXPECT_EQ(job.GetVisualCount(), 25);
    // a cancel through the progress interface stops after the first key's frames
    struct Stop : CProgressInterface {
        int OnProgress(int) override { return 0; }
    } stop;
    job.SetProgressInterface(&stop);
    EXPECT_EQ(job.RenderBmp((dir.path() + "/h").c_str(), 0), 0);
    job.SetProgressInterface(nullptr);
    EXPECT_EQ(CountFrames(dir.path() + "/h"), 25);
    // a new rate forgets the files written at the old one
    ASSERT_EQ(job.SetAnimation(10, 48, 48, 256, 0), 1);
    EXPECT_EQ(job.GetVisualCount(), 10);
}

TEST_F(Frames, WaveRatesAndSilence) {
    const std::string wave = dir.path() + "/silence.wav";
    ASSERT_EQ(job.ExportWave(wave.c_str(), 0, 0), 1);  // no voice: a second of silence
    platform::wave::WavData w;
    ASSERT_TRUE(platform::wave::ReadWavFile(wave, w));
    EXPECT_EQ(w.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(w.data, std::vector<uint8_t>(44100, 0));
    // voices at other rates are picked to the nearest lower standard rate, or to 8000 Hz
    // for AMR
    struct Case {
        uint32_t rate;
        int forAmr;
        uint32_t target;
    };
    for (const Case c : {Case{8000, 0, 8000}, Case{12000, 0, 11025}, Case{48000, 0, 44100}, Case{22050, 1, 8000},
                         Case{22050, 0, 22050}}) {
        job.Voice().format = platform::wave::MakePcmFormat(c.rate, 16, 1);
        job.Voice().pcm.assign(size_t(c.rate) / 2 * 2, 0);  // half a second
        for (size_t i = 0; i < job.Voice().pcm.size(); i += 2) job.Voice().pcm[i] = uint8_t(i / 2);
        ASSERT_EQ(job.ExportWave(wave.c_str(), c.forAmr, 0), 1);
        ASSERT_TRUE(platform::wave::ReadWavFile(wave, w));
        EXPECT_EQ(w.format.nSamplesPerSec, c.target) << c.rate;
        EXPECT_EQ(w.format.nAvgBytesPerSec, 2 * c.target);
        const size_t in = job.Voice().pcm.size();
        ASSERT_EQ(w.data.size(), 2 * ((in * c.target + size_t(c.rate) * 2 - 1) / (size_t(c.rate) * 2))) << c.rate;
        for (size_t i = 0; i < w.data.size(); i += 2)  // output sample i copies input sample i x rate / target
            ASSERT_EQ(w.data[i], uint8_t(i / 2 * c.rate / c.target)) << c.rate << " at " << i;
    }
}

// The GIF holds one image per frame and plays once (no looping block).
TEST_F(Frames, GifOfTheFrames) {
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {500, 255, 160}, {1000, 0, 128}}, 1200);
    ASSERT_EQ(job.LoadTps(script.c_str()), 1);
    ASSERT_EQ(job.SetAnimation(10, 64, 64, 64, 1), 1);
    const std::string gif = dir.path() + "/a.gif";
    ASSERT_EQ(job.RenderGif(gif.c_str()), 1);
    const std::vector<uint8_t> bytes = ReadBytes(gif);
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("NETSCAPE2.0"), std::string::npos);
    ImageInfo* info = AcquireImageInfo();
    ExceptionInfo* ex = AcquireExceptionInfo();
    std::snprintf(info->filename, sizeof info->filename, "%s", gif.c_str());
    Image* images = ReadImage(info, ex);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(GetImageListLength(images), 14u);
    EXPECT_EQ(images->delay, 10u);
    DestroyImageList(images);
    DestroyExceptionInfo(ex);
    DestroyImageInfo(info);
}

double Rms(const std::vector<int16_t>& s, size_t from) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - from));
}

// Modes 0 and 7 give 13- and 32-byte frames; decoding keeps the level of a tone.
TEST(Amr, FrameSizesAndRoundTrip) {
    std::vector<int16_t> tone(8000);  // one second at 8000 Hz: 50 frames
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(6000 * std::sin(2 * M_PI * 440 * double(i) / 8000));
    struct Case {
        int mode;
        size_t frameBytes;
    };
    for (const Case c : {Case{0, 13}, Case{7, 32}}) {
        const std::vector<uint8_t> amr = kernel::EncodeAmr(tone, c.mode);
        ASSERT_EQ(amr.size(), 6 + 50 * c.frameBytes) << c.mode;
        EXPECT_EQ(std::string(amr.begin(), amr.begin() + 6), "#!AMR\n");
        EXPECT_EQ((amr[6] >> 3) & 15, c.mode);
        void* decoder = Decoder_Interface_init();
        std::vector<int16_t> decoded;
        for (size_t at = 6; at < amr.size(); at += c.frameBytes) {
            short pcm[160];
            Decoder_Interface_Decode(decoder, amr.data() + at, pcm, 0);
            decoded.insert(decoded.end(), pcm, pcm + 160);
        }
        Decoder_Interface_exit(decoder);
        EXPECT_NEAR(Rms(decoded, 800) / Rms(tone, 800), 1.0, 0.3) << c.mode;
    }
    EXPECT_TRUE(kernel::EncodeAmr(tone, 8).empty());
}

TEST_F(Frames, SaveAmrFromTheScriptVoice) {
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}}, 1000);
    ASSERT_EQ(job.LoadTps(script.c_str()), 1);
    const std::string amr = dir.path() + "/v.amr";
    ASSERT_EQ(job.SaveAmr(amr.c_str(), 0), 1);
    const std::vector<uint8_t> bytes = ReadBytes(amr);
    EXPECT_EQ(bytes.size(), 6u + 50u * 13u);
    EXPECT_FALSE(platform::io::ReadFileBytes(job.TempFolder() + "$amr0.wav", scratch));  // the intermediate wave went
}

TEST_F(Frames, SetAnimationRefusesBadRatesAndSizes) {
    for (const auto& [fps, w, h] : {std::tuple{0, 64, 64}, {-5, 64, 64}, {25, 0, 64}, {25, 64, -1}, {25, 100000, 64}})
        EXPECT_EQ(job.SetAnimation(fps, w, h, 256, 1), 0) << fps << " " << w << "x" << h;
    EXPECT_EQ(job.SetAnimation(25, 64, 64, 256, 1), 1);
}

TEST_F(Frames, MissingFolderFailsWithFrameWriteError) {
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {500, 0, 128}}, 600);
    ASSERT_EQ(job.LoadTps(script.c_str()), 1);
    ASSERT_EQ(job.SetAnimation(10, 32, 32, 256, 1), 1);
    EXPECT_EQ(job.RenderBmp((dir.path() + "/none/f").c_str(), 0), 0);
}

}  // namespace

namespace {

// Keys far past the voice (or, without a voice, past five minutes) and keys at the ends of
// the 32-bit range: the animation follows the voice and every time is safe to use.
TEST_F(Frames, KeysFarPastTheVoiceAreNotAnimated) {
    struct Case {
        const char* name;
        std::vector<int32_t> times;
        int voiceMs;  // 0: no voice
        int visualCount, frames;
    };
    const Case cases[] = {
        // key 2 lies 10^9 ms after a 1.2 s voice: the animation ends with key 1
        {"far key", {0, 500, 1000000000}, 1200, 5, 9},
        // within two seconds past the voice a key still counts
        {"key just past the voice", {0, 500, 3100}, 1200, 31, 35},
        {"lowest time", {INT32_MIN, 0, 500}, 1200, 5, 9},
        {"highest time", {0, 500, INT32_MAX}, 1200, 5, 9},
        {"no voice, key past five minutes", {0, 500, 300001}, 0, 5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}}, c.voiceMs ? c.voiceMs : 100);
        ASSERT_EQ(job.LoadTps(script.c_str()), 1);
        if (!c.voiceMs) job.Voice().Free(), job.Voice().durationMs = 0;
        job.Keys().Clear();
        for (const int32_t t : c.times) {
            VisualKey k;
            k.time = t, k.mouthPresent = 1, k.mouthHeight = 100, k.expressionLevel = INT32_MAX;
            job.Keys().Append(k);
        }
        ASSERT_EQ(job.SetAnimation(10, 32, 32, 256, 1), 1);
        ASSERT_EQ(job.GetVisualCount(), c.visualCount);
        const std::string frames = dir.path() + "/" + std::to_string(&c - cases) + "f";
        ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
        EXPECT_EQ(CountFrames(frames), c.frames);
    }
}

// More frames than four-digit names allow are refused before the first one is written.
TEST_F(Frames, MoreFramesThanNamesAreRefused) {
    job.Voice().format = platform::wave::MakePcmFormat(8000, 16, 1);
    job.Voice().pcm.assign(8000 * 2 * 110, 0);  // 110 s
    job.Voice().RecomputeDuration();
    for (const int32_t t : {0, 100000}) {
        VisualKey k;
        k.time = t, k.mouthPresent = 1;
        job.Keys().Append(k);
    }
    ASSERT_EQ(job.SetAnimation(100, 16, 16, 256, 1), 1);
    struct Errors : CProgressInterface {
        std::vector<int> codes;
        int OnProgress(int) override { return 1; }
        void OnError(int code) override { codes.push_back(code); }
    } errors;
    job.SetProgressInterface(&errors);
    const std::string frames = dir.path() + "/many";
    EXPECT_EQ(job.RenderBmp(frames.c_str(), 0), 0);
    job.SetProgressInterface(nullptr);
    EXPECT_EQ(errors.codes, std::vector<int>{4});
    EXPECT_EQ(CountFrames(frames), 0);
}

// The room a rendering needs: new frame files count whole, frames that replace older files
// of the same size count nothing.
TEST_F(Frames, RoomNeededForFrames) {
    const std::string frames = dir.path() + "/room";
    const int64_t one = int64_t(kernel::BmpFileSize(10, 10));
    EXPECT_EQ(one, 54 + 32 * 10);
    EXPECT_EQ(kernel::FrameBytesNeeded(frames, 3, 10, 10), 3 * one);
    const std::vector<uint8_t> bgr(10 * 10 * 3, 7);
    ASSERT_TRUE(kernel::WriteBmp24(FrameFileName(frames, 0), bgr, 10, 10));
    ASSERT_TRUE(platform::io::WriteFileAtomically(FrameFileName(frames, 1), std::vector<uint8_t>(100, 0)));
    EXPECT_EQ(kernel::FrameBytesNeeded(frames, 3, 10, 10), (one - 100) + one);
}

// A GIF that cannot be written whole (a full disk, here a file-size limit) leaves the old
// file as it was and no temporary file behind.
TEST_F(Frames, AGifThatCannotBeWrittenLeavesTheOldOne) {
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {500, 255, 160}, {1000, 0, 128}}, 1200);
    ASSERT_EQ(job.LoadTps(script.c_str()), 1);
    ASSERT_EQ(job.SetAnimation(10, 64, 64, 64, 1), 1);
    const std::string gif = dir.path() + "/anim.gif";
    const std::vector<uint8_t> old(1000, 'o');
    ASSERT_TRUE(platform::io::WriteFileAtomically(gif, old));
    struct FileSizeLimit {
        rlimit saved{};
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        FileSizeLimit(rlim_t bytes) {
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit l = saved;
            l.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &l);
        }
        ~FileSizeLimit() {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
        }
    };
    {
        FileSizeLimit limit(1500);
        EXPECT_EQ(job.RenderGif(gif.c_str()), 0);
    }
    EXPECT_EQ(ReadBytes(gif), old);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.path().filename() != "s.tps";
    EXPECT_EQ(files, 1u) << "only the old GIF";
    ASSERT_EQ(job.RenderGif(gif.c_str()), 1);
    const std::vector<uint8_t> made = ReadBytes(gif);
    ASSERT_GT(made.size(), 6u);
    EXPECT_EQ(std::string(made.begin(), made.begin() + 6), "GIF89a");
}

}  // namespace

namespace {

// The blinks, glances and idle motion of a rendering come from the job's seed: two jobs
// with the same model, script and settings write the same frames, byte for byte.
TEST(RestFrame, TwoRenderingsOfOneJobAreTheSame) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-again-"));
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {2000, 120, 140}, {4000, 0, 128}}, 4200);
    std::vector<std::vector<uint8_t>> runs[2];
    for (int run = 0; run < 2; ++run) {
        kernel::CRenderJob job{0, kernel::MakeJobServices()};
        job.InitPlayer();
        ASSERT_TRUE(job.CreateContext(256, 256));
        ASSERT_EQ(job.LoadTjm(Source("data/models/synthetic.tjm").c_str()), 1);
        ASSERT_EQ(job.LoadTps(script.c_str()), 1);
        ASSERT_EQ(job.SetAnimation(30, 96, 96, 256, 1), 1);
        const std::string frames = dir.path() + "/r" + std::to_string(run) + ".bmp";
        ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
        for (int i = 0;; ++i) {
            std::vector<uint8_t> bytes;
            if (!platform::io::ReadFileBytes(FrameFileName(frames, i), bytes)) break;
            runs[run].push_back(std::move(bytes));
        }
    }
    ASSERT_GT(runs[0].size(), 100u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) EXPECT_TRUE(runs[0][i] == runs[1][i]) << "frame " << i;
}

// Whatever the idle motion and the glances were doing, a rendering ends with the eyes open
// and at rest: the last frame's eyes are the first frame's.
TEST(RestFrame, ARenderingEndsWithTheEyesAtRest) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-end-"));
    std::vector<kernel::testing::Key> keys;
    for (int t = 0; t < 10000; t += 30) keys.push_back({t, (t / 30) % 5 ? 0 : 100, 128});
    const std::string script = WriteScript(dir.path() + "/s.tps", keys, 10000);
    // 24-bit frames, rows bottom-up; the eyes of the astronaut at 256 x 256
    const auto pixel = [](const std::vector<uint8_t>& bmp, int x, int y, int k) {
        return int(bmp[54 + size_t(255 - y) * 768 + size_t(x) * 3 + size_t(k)]);
    };
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        kernel::CRenderJob job{0, kernel::MakeJobServices()};
        job.InitPlayer();
        ASSERT_TRUE(job.CreateContext(256, 256));
        ASSERT_EQ(job.LoadTjm(Source("data/models/astronaut.tjm").c_str()), 1);
        ASSERT_EQ(job.LoadTps(script.c_str()), 1);
        job.SetRandomSeed(seed);
        ASSERT_EQ(job.SetAnimation(25, 256, 256, 256, 1), 1);
        const std::string frames = dir.path() + "/f.bmp";
        ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
        int last = 0;
        std::vector<uint8_t> bytes;
        while (platform::io::ReadFileBytes(FrameFileName(frames, last + 1), bytes)) ++last;
        ASSERT_GT(last, 100);
        const std::vector<uint8_t> first = ReadBytes(FrameFileName(frames, 0)), end = ReadBytes(FrameFileName(frames, last));
        int changed = 0;
        for (int y = 92; y < 118; ++y)
            for (int x = 80; x < 178; ++x)
                for (int k = 0; k < 3; ++k) changed += std::abs(pixel(first, x, y, k) - pixel(end, x, y, k)) > 4;
        EXPECT_EQ(changed, 0) << "frame " << last;
    }
}

}  // namespace
