/*
 * Tests CAviSink, which turns a series of BMP frame files and a WAV file into an AVI movie. Each
 * test builds fresh material in its own folder with avitest::MakeMaterial and drives the sink in
 * its calling order: SetMediaInfo, SetupWorkingDirectory, RegistProgress, CheckSpace, then Export
 * or CheckSources. Results are checked through the Recorder's status and progress events, the
 * sink's error text, the files left in the folder, and the movie as read back by AviReader and,
 * when installed, ffprobe and ffmpeg. The prompter and the RIFF part limit are set through free
 * functions, so TearDown resets both after every test. Several tests fork child processes to hold
 * the export lock or to leave an export stuck mid-run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AviSinkTestSupport.h"
#include "exporters/avi/AviSink.h"
#include "exporters/avi/AviSinkPrompter.h"
#include "platform/diag/Diagnostics.h"
#include "platform/fs/FileLock.h"
#include "platform/io/FileIO.h"
#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"
#include "platform/wave/WavFile.h"

using avitest::Exists;
using avitest::Material;
using avitest::Recorder;
using platform::media::FourCC;

namespace {

class AviSinkTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Tests install a FixedChoice that lives on their own stack, so the sink must not keep
        // pointing at it once the test ends.
        SetAviSinkPrompter(nullptr);
        // Undoes the small RIFF part limit that LongMoviesContinueAsOpenDml sets, so later tests
        // in the same process start from the same setting.
        AviSinkSetRiffLimitForTesting(0);
    }
    // The contract's calling order, then Export.
    int Export(Material& m, Recorder* rec, const std::string& output, int deleteSources = 0) {
        CAviSink sink;
        sink.SetMediaInfo(&m.info);
        std::string work = m.dir.path() + "/";
        // The working folder is passed with a trailing slash. deleteSources defaults to 0, so
        // sources are kept unless a test asks otherwise.
        sink.SetupWorkingDirectory(work.c_str(), deleteSources);
        sink.RegistProgress(rec);
        // Every test material is small, so a report of too little space here means the space check
        // itself misbehaved. It is checked before the export is run.
        MEDIASPACEINFO space = sink.CheckSpace(output.c_str());
        EXPECT_EQ(space.bShortOfSpace, 0);
        return sink.Export(nullptr, output.c_str());
    }
    // Nothing of an export's own is left in the working folder.
    void ExpectNoTemporaries(const Material& m) {
        // rfind with position 0 returns 0 only when the name begins with "_AVI_", so this check
        // fails for any leftover entry carrying that prefix.
        for (const auto& e : std::filesystem::directory_iterator(m.dir.path()))
            EXPECT_NE(e.path().filename().string().rfind("_AVI_", 0), 0u) << e.path();
    }
};

// Answers the compression choice with a fixed handler, or cancels.
struct FixedChoice : CAviSinkPrompter {
    // Written into the offered options as the chosen codec. A value of 0 is used only when no test
    // sets another.
    uint32_t handler = 0;
    bool cancel = false;
    // Counts calls to ChooseCompression, so tests can tell whether the user was asked at all.
    int asked = 0;
    // Collects every text passed to ShowMessage. Tests use it to check when a message box would
    // have appeared.
    std::vector<std::string> messages;
    bool ChooseCompression(void*, AviSaveOptions& video) override {
        ++asked;
        // Whatever the export's options, the choice is offered starting from uncompressed frames.
        // A different starting handler fails the test inside the callback.
        EXPECT_EQ(video.fccHandler, FourCC("DIB "));  // offered with uncompressed frames
        video.fccHandler = handler;
        // Returning false is how this prompter cancels, and the sink must treat that as a
        // cancelled save.
        return !cancel;
    }
    void ShowMessage(void*, const char* text, const char*) override { messages.push_back(text); }
};

}  // namespace

TEST_F(AviSinkTest, FramesAndSoundBecomeOneMovie) {
    Material m;
    // Makes 4 frames of 9x7 pixels at 10 frames per second, with 400 of sound. The reads further
    // down confirm that the sound covers the four frames.
    avitest::MakeMaterial(m, 4, 9, 7, 10, 400);
    Recorder rec;
    std::string out = m.file("out.avi");
    ASSERT_EQ(Export(m, &rec, out), 1);
    // Phases in order, frame pass 0..50, save 50..100, then the end.
    std::vector<std::string> phases = rec.without('P');
    // Progress events are left out here and checked separately, so only the status and phase
    // events are compared in order.
    EXPECT_EQ(phases, (std::vector<std::string>{"S100", "S102", "D", "S101", "F0"}));
    std::vector<int> p = rec.progress();
    ASSERT_GE(p.size(), 6u);
    // The frame pass spreads 0..50 over the frames with integer division. For 4 frames, frame i
    // reports i*50/4: 0, 12 (12.5 cut), 25 and 37 (37.5 cut).
    EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 4), (std::vector<int>{0, 12, 25, 37}));
    EXPECT_EQ(p[4], 50);
    EXPECT_EQ(p.back(), 100);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    ExpectNoTemporaries(m);
    // deleteSources was left at 0, so every frame and the WAV must survive a good export.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Exists(m.frameFile(i)));  // sources are kept
    EXPECT_TRUE(Exists(m.wav));

    platform::media::AviReader r;
    ASSERT_TRUE(r.Open(out));
    ASSERT_EQ(r.Streams().size(), 2u);
    const auto& v = r.Streams()[0];
    EXPECT_EQ(v.handler, FourCC("DIB "));
    EXPECT_EQ(v.bitmap.biBitCount, 24);
    // A positive height marks a bottom-up DIB, the layout the frames' bits already use.
    EXPECT_EQ(v.bitmap.biHeight, 7);  // bottom-up
    ASSERT_EQ(v.chunks.size(), 4u);
    std::vector<uint8_t> bytes, sound;
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(r.ReadChunk(0, i, bytes));
        // Each video chunk must be the frame's packed bottom-up pixel bytes, including row
        // padding: 9 pixels * 3 = 27 bytes, padded to 28.
        EXPECT_EQ(bytes, m.frames[i].bits);
        EXPECT_TRUE(v.chunks[i].keyFrame);
    }
    for (size_t i = 0; i < r.Streams()[1].chunks.size(); ++i) {
        ASSERT_TRUE(r.ReadChunk(1, i, bytes));
        sound.insert(sound.end(), bytes.begin(), bytes.end());
    }
    // Joining the audio chunks in order must give back exactly the WAV's sample bytes, with
    // nothing dropped or added.
    EXPECT_EQ(sound, m.sound);
    // Sound is interleaved: one piece after every frame.
    EXPECT_EQ(r.Streams()[1].chunks.size(), 4u);
    // The first audio chunk lies before the second video chunk in the file, which shows the sound
    // is interleaved rather than written after all the frames.
    EXPECT_LT(r.Streams()[1].chunks[0].offset, v.chunks[1].offset);
}

TEST_F(AviSinkTest, FfmpegPlaysTheMovie) {
    // ffprobe is an outside tool, so the test is skipped rather than failed where it is missing.
    if (!avitest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    Material m;
    // Going by the probes below: 25 frames of 33x20 at 25 frames per second make 1.0 s of video,
    // while the sound holds 12000 samples at 8000 Hz, which is 1.5 s.
    avitest::MakeMaterial(m, 25, 33, 20, 25, 1500);  // sound longer than the frames
    std::string out = m.file("movie.avi");
    ASSERT_EQ(Export(m, nullptr, out), 1);
    EXPECT_EQ(avitest::Probe(out, "v:0", "stream=codec_type,codec_name,width,height,nb_read_frames,r_frame_rate", true),
              "codec_name=rawvideo\ncodec_type=video\nwidth=33\nheight=20\nr_frame_rate=25/1\nnb_read_frames=25\n");
    EXPECT_EQ(avitest::Probe(out, "a:0", "stream=codec_type,codec_name,sample_rate,channels"),
              "codec_name=pcm_s16le\ncodec_type=audio\nsample_rate=8000\nchannels=1\n");
    // The container's duration follows the video stream, 25 frames / 25 fps = 1.0 s, even though
    // the sound runs longer.
    EXPECT_EQ(avitest::Probe(out, "", "format=duration"), "duration=1.000000\n");  // the video's
    EXPECT_EQ(avitest::Probe(out, "a:0", "stream=nb_frames"), "nb_frames=12000\n");  // 1.5 s of samples
    std::string errors;
    // Decoding the whole file into the null muxer must exit with 0 and print nothing at error
    // level.
    EXPECT_EQ(avitest::Run("ffmpeg -v error -i " + avitest::Quote(out) + " -f null - 2>&1", &errors), 0);
    EXPECT_EQ(errors, "");
    // Decoded frames equal their BMPs pixel for pixel.
    std::string raw;
    avitest::Run("ffmpeg -v error -i " + avitest::Quote(out) + " -f rawvideo -pix_fmt bgr24 -", &raw);
    // The bgr24 rawvideo output has no row padding, so it holds 25 frames * 33 * 20 * 3 bytes.
    ASSERT_EQ(raw.size(), 25u * 33 * 20 * 3);
    for (int i : {0, 13, 24}) {
        // ffmpeg writes its rows top-down, so the expected bytes are the frame's rows reversed and
        // unpadded before comparing.
        auto want = avitest::TopDownRows(m.frames[size_t(i)]);
        EXPECT_EQ(std::memcmp(want.data(), raw.data() + size_t(i) * want.size(), want.size()), 0) << i;
    }
}

// However a frame file stores its pixels, the movie holds them as a packed bottom-up DIB,
// frame after frame in any mix of layouts.
TEST_F(AviSinkTest, FramesOfEveryStoredLayoutGiveTheirPixels) {
    // Each layout rewrites one frame file. Frame 0 stays as MakeMaterial wrote it, and each later
    // frame gets its own layout.
    struct Layout {
        const char* name;
        bool topDown;
        uint16_t bits;
        uint32_t colours;   // colour table entries between the header and the pixels
        size_t trailing;    // bytes after the pixels
    };
    const Layout layouts[] = {
        {"24 bits", false, 24, 0, 0},     {"top-down", true, 24, 0, 0},
        {"32 bits", false, 32, 0, 0},     {"colour table", false, 24, 2, 0},
        {"bytes after the pixels", false, 24, 0, 5}, {"24 bits again", false, 24, 0, 0},
    };
    // One frame more than there are layouts: frame 0 in MakeMaterial's own form, then frames 1..6
    // in the six layouts.
    const size_t count = std::size(layouts) + 1;
    Material m;
    avitest::MakeMaterial(m, static_cast<int>(count), 9, 7, 10, 700);
    for (size_t i = 1; i < count; ++i) {
        const Layout& l = layouts[i - 1];
        const platform::media::Dib24& f = m.frames[i];
        // Row stride rounds the stored bytes up to a multiple of 4. For width 9: 24 bits gives 27
        // -> 28, and 32 bits gives 36 -> 36.
        const size_t stride = (size_t(f.width) * l.bits / 8 + 3) / 4 * 4;
        std::vector<uint8_t> bmp = platform::media::EncodeBmp24(f);
        // Keeps only the 54-byte BMP file and info headers from the plain encoding, then patches
        // the standard header fields below.
        bmp.resize(54);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k) bmp[at + k] = static_cast<uint8_t>(v >> (8 * k));
        };
        // The info header's height field at offset 22. A negative value marks rows stored
        // top-down.
        put32(22, static_cast<uint32_t>(l.topDown ? -f.height : f.height));
        // Only the low byte of the bit count at offset 28 is written. The high byte keeps the 0 it
        // had for 24 bits.
        bmp[28] = static_cast<uint8_t>(l.bits);
        put32(46, l.colours);
        // Offset 10 holds where the pixels start: after the 54 header bytes and 4 bytes per colour
        // table entry. For 2 entries that is 62.
        put32(10, 54 + 4 * l.colours);
        // The colour table is filled with 0x5A so that reading it as pixels would show in the
        // comparison.
        bmp.resize(54 + 4 * l.colours, 0x5A);
        for (int32_t y = 0; y < f.height; ++y) {
            // Stored row y comes from the frame's bottom-up row y, or from the mirrored row
            // height-1-y when the layout is top-down.
            const uint8_t* row = f.bits.data() + size_t(f.stride) * size_t(l.topDown ? f.height - 1 - y : y);
            std::vector<uint8_t> stored(stride, 0);
            for (int32_t x = 0; x < f.width; ++x)
                std::copy_n(row + 3 * x, 3, stored.begin() + static_cast<std::ptrdiff_t>(l.bits / 8 * x));
            bmp.insert(bmp.end(), stored.begin(), stored.end());
        }
        // Trailing 0xA5 bytes after the last row must be ignored, not taken as pixels.
        bmp.insert(bmp.end(), l.trailing, 0xA5);
        ASSERT_TRUE(platform::io::WriteFileAtomically(m.frameFile(static_cast<int>(i)), bmp));
    }
    const std::string out = m.file("out.avi");
    ASSERT_EQ(Export(m, nullptr, out), 1);
    platform::media::AviReader r;
    ASSERT_TRUE(r.Open(out));
    ASSERT_EQ(r.Streams()[0].chunks.size(), count);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(r.ReadChunk(0, i, bytes));
        // Whatever the stored layout, the movie's chunk must equal the frame's original packed
        // bottom-up bits. The failure names the layout.
        EXPECT_EQ(bytes, m.frames[i].bits) << (i ? layouts[i - 1].name : "frame 0");
    }
}

// The check of a converting export's frame pass tells its caller what an export's frame
// pass tells, in the same order, and writes nothing.
TEST_F(AviSinkTest, CheckingTheSourcesWritesNothing) {
    Material m;
    avitest::MakeMaterial(m, 4, 9, 7, 10, 400);
    // Counts the folder's entries before the check, to prove afterwards that nothing was added or
    // left behind.
    const auto before = std::distance(std::filesystem::directory_iterator(m.dir.path()), {});
    Recorder rec;
    CAviSink sink;
    sink.SetMediaInfo(&m.info);
    sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 1);
    sink.RegistProgress(&rec);
    // deleteSources is 1 here, and the loop below shows a check still deletes no frame.
    ASSERT_EQ(sink.CheckSources(nullptr), 1) << sink.ErrorText();
    EXPECT_EQ(rec.without('P'), (std::vector<std::string>{"S100", "S102", "D", "S101", "F0"}));
    // The same frame-pass progress an export reports (0, 12, 25, 37 for 4 frames), but it then
    // jumps straight to 100 with no save phase.
    EXPECT_EQ(rec.progress(), (std::vector<int>{0, 12, 25, 37, 100}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m.dir.path()), {}), before);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Exists(m.frameFile(i)));
}

TEST_F(AviSinkTest, FramePassSpans) {
    struct Case { int frames; std::vector<int> pass; };
    // The frame pass reports i*50/frames, rounded down. 3 frames give 0, 16 (16.67) and 33 (33.3).
    // 7 frames give 0, 7, 14, 21, 28, 35 and 42.
    for (const auto& c : {Case{1, {0}}, Case{3, {0, 16, 33}}, Case{7, {0, 7, 14, 21, 28, 35, 42}}}) {
        Material m;
        // The sound is given 100 per frame, scaled with the frame count like the first test's 400
        // for 4 frames.
        avitest::MakeMaterial(m, c.frames, 4, 4, 10, 100 * c.frames);
        Recorder rec;
        ASSERT_EQ(Export(m, &rec, m.file("o.avi")), 1);
        std::vector<int> p = rec.progress();
        ASSERT_GT(p.size(), c.pass.size());
        EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + long(c.pass.size())), c.pass) << c.frames;
        // Everything after the frame pass belongs to the save, which reports only in the 50..100
        // range.
        for (size_t i = c.pass.size(); i < p.size(); ++i) EXPECT_GE(p[i], 50);
        EXPECT_EQ(p.back(), 100);
    }
}

TEST_F(AviSinkTest, BadInputFailsWithItsCodeAndKeepsTheOldOutput) {
    struct Case {
        const char* name;
        void (*spoil)(Material&);
        std::vector<std::string> events;  // without progress
        const char* diag;
        const char* text;  // in the error text, which also names the file (`where`)
        int where;         // frame number, -2 the WAV, -1 no file
    };
    // A frame problem is reported after status 100, inside the frame pass, and the pass still ends
    // with S102, D and S1. WAV and MEDIAINFO problems show only E2, so they are refused before the
    // frame pass starts.
    const Case cases[] = {
        {"missing frame", [](Material& m) { ::unlink(m.frameFile(2).c_str()); },
         {"S100", "E2", "S102", "D", "S1"}, "Unable open image source !\n", "frame 2: cannot open", 2},
        {"not a BMP", [](Material& m) { platform::io::WriteFileAtomically(m.frameFile(1), std::vector<uint8_t>(100, 'x')); },
         {"S100", "E2", "S102", "D", "S1"}, "Invalide image format !\n", "not a BMP file", 1},
        {"shorter than the header", [](Material& m) { ::truncate(m.frameFile(0).c_str(), 10); },
         {"S100", "E6", "S102", "D", "S1"}, "Unmatched image file size !\n", "10 bytes, shorter than", 0},
        {"pixels cut short", [](Material& m) { ::truncate(m.frameFile(3).c_str(), 100); },
         {"S100", "E6", "S102", "D", "S1"}, "Unmatched image data size !\n", "pixels cut short (46 of 80 bytes)", 3},
        {"8-bit frame", [](Material& m) {
             // A valid 6x4 24-bit BMP whose bit count byte is then changed to 8, so only the pixel
             // format is wrong.
             std::vector<uint8_t> bmp = platform::media::EncodeBmp24(avitest::Pattern(6, 4, 0));
             bmp[28] = 8;
             platform::io::WriteFileAtomically(m.frameFile(1), bmp);
         }, {"S100", "E2", "S102", "D", "S1"}, "Unsupported image format !\n", "8 bits per pixel", 1},
        {"wrong frame size", [](Material& m) {
             // Frame 0 is 6x4. This frame is a well-formed 5x4 BMP, so the refusal comes from the
             // size mismatch, not from the file's format.
             platform::io::WriteFileAtomically(m.frameFile(2), platform::media::EncodeBmp24(avitest::Pattern(5, 4, 0)));
         }, {"S100", "E9", "S102", "D", "S1"}, "Add frame error !\n", "5x4 pixels where frame 0 has 6x4", 2},
        {"no frame rate", [](Material& m) { m.info.nFrameRate = 0; },
         {"S100", "E9", "S102", "D", "S1"}, "AVI initialize error !\n", "no frame rate", -1},
        {"missing WAV", [](Material& m) { ::unlink(m.wav.c_str()); }, {"E2"}, "Unable open wave source !\n",
         "cannot open", -2},
        {"WAV not a WAV", [](Material& m) { platform::io::WriteFileAtomically(m.wav, std::vector<uint8_t>(64, 1)); },
         {"E2"}, "Unable open wave source !\n", "not a RIFF WAVE file", -2},
        {"WAV claiming 4 GHz", [](Material& m) {
             std::vector<uint8_t> b;
             platform::io::ReadFileBytes(m.wav, b);
             const uint32_t rate = 4000000000u;  // the "fmt " chunk's rate field
             for (int i = 0; i < 4; ++i) b.at(24 + i) = static_cast<uint8_t>(rate >> (8 * i));
             platform::io::WriteFileAtomically(m.wav, b);
         }, {"E2"}, "Unable open wave source !\n", "sample rate 4000000000 Hz outside", -2},
        {"WAV without sound", [](Material& m) {
             platform::wave::WriteWavFile(m.wav, platform::wave::MakePcmFormat(8000, 16, 1), {});
         }, {"E2"}, "Unable open wave source !\n", "no sound", -2},
        {"no WAV name", [](Material& m) { m.info.lpszWaveName = nullptr; }, {"E2"}, "", "no WAV file", -1},
        {"no frame template", [](Material& m) { m.info.lpszFrameName = nullptr; }, {"E2"}, "", "frame template", -1},
        {"no frame count", [](Material& m) { m.info.nFrameCount = 0; }, {"E2"}, "", "frame count", -1},
    };
    // Each case as an export and as the check of a converting export's frame pass, which
    // reads only the frames' headers: both refuse alike.
    for (const auto& c : cases)
    for (const bool checkOnly : {false, true}) {
        // Each case runs twice, and the trace tells which of the two runs failed.
        SCOPED_TRACE(checkOnly ? "check only" : "export");
        Material m;
        // 6x4 frames: 24-bit rows of 18 bytes pad to 20, so the pixels take 80 bytes. Truncating a
        // file to 100 bytes leaves 100-54 = 46 of them, the "46 of 80" in the error.
        avitest::MakeMaterial(m, 4, 6, 4, 10, 400);
        std::string out = m.file("out.avi");
        // A 3-byte output written beforehand shows that a refused export never replaces or
        // truncates an existing output.
        ASSERT_TRUE(platform::io::WriteFileAtomically(out, std::vector<uint8_t>{'o', 'l', 'd'}));
        // Material is made anew for each run because spoil changes files and MEDIAINFO fields in
        // place.
        c.spoil(m);
        Recorder rec;
        platform::diag::Capture diag;
        CAviSink sink;
        sink.SetMediaInfo(&m.info);
        sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 1);
        sink.RegistProgress(&rec);
        // No CheckSpace call here, so the refusal must come from the input checks themselves.
        EXPECT_EQ(checkOnly ? sink.CheckSources(nullptr) : sink.Export(nullptr, out.c_str()), 0) << c.name;
        EXPECT_EQ(rec.without('P'), c.events) << c.name;
        // An empty diag string means the case expects no diagnostic line to check.
        if (*c.diag) {
            EXPECT_NE(diag.joined().find(c.diag), std::string::npos) << c.name << ": " << diag.joined();
        }
        // The refusal says what is wrong and where.
        const std::string& text = sink.ErrorText();
        EXPECT_NE(text.find(c.text), std::string::npos) << c.name << ": " << text;
        // where -1 means the error concerns no file. Otherwise the file's full path must appear in
        // single quotes.
        if (c.where != -1) {
            std::string file = c.where == -2 ? m.wav : m.frameFile(c.where);
            EXPECT_NE(text.find("'" + file + "'"), std::string::npos) << c.name << ": " << text;
        }
        // The error text is a single line, unlike the diagnostic lines, which end in a newline.
        EXPECT_EQ(text.find('\n'), std::string::npos) << c.name;
        std::vector<uint8_t> old;
        ASSERT_TRUE(platform::io::ReadFileBytes(out, old));
        EXPECT_EQ(old.size(), 3u) << c.name;
        ExpectNoTemporaries(m);
        // A failed pass deletes no source, even when asked to delete them after use.
        if (m.info.nFrameCount > 0 && c.name != std::string("missing frame")) {
            EXPECT_TRUE(Exists(m.frameFile(0))) << c.name;
        }
        if (c.name != std::string("missing WAV")) {
            EXPECT_TRUE(Exists(m.wav)) << c.name;
        }
    }
    CAviSink sink;
    // A sink that was never given MEDIAINFO, with a null output name, must fail rather than
    // export.
    EXPECT_EQ(sink.Export(nullptr, nullptr), 0);
}

TEST_F(AviSinkTest, CancelLeavesNoPartialOutput) {
    struct Case { const char* name; int cancelAt; std::vector<std::string> events; };
    // Each case's events are what a cancel at that progress produces. An empty list marks a cancel
    // during the save, which is checked differently below.
    const Case cases[] = {
        {"first frame", 0, {"S100", "P0", "S102", "D", "S1"}},
        {"frame pass", 25, {"S100", "P0", "P10", "P20", "P30", "S102", "D", "S1"}},
        {"save", 60, {}},
        {"end of the save", 100, {}},
    };
    for (const auto& c : cases) {
        Material m;
        avitest::MakeMaterial(m, 5, 8, 8, 10, 500);
        std::string out = m.file("out.avi");
        ASSERT_TRUE(platform::io::WriteFileAtomically(out, std::vector<uint8_t>{'o', 'l', 'd'}));
        Recorder rec;
        // The recorder's answer is 0 from the first progress at or above cancelAt. With 5 frames
        // the pass reports 0, 10, 20, 30, 40, so cancelAt 25 stops at P30.
        rec.answer = [&](int p) { return p >= c.cancelAt ? 0 : 1; };
        // Sources are to be deleted (1), yet a cancelled export must keep every frame and the WAV.
        EXPECT_EQ(Export(m, &rec, out, 1), 0) << c.name;
        if (!c.events.empty()) {
            EXPECT_EQ(rec.events, c.events) << c.name;
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(Exists(m.frameFile(i))) << c.name;
        } else {
            // The save is cancelled: it ends like every save, without an error.
            EXPECT_EQ(rec.events.back(), "F0") << c.name;
            EXPECT_TRUE(rec.has("S101")) << c.name;
        }
        // A cancel is not an error, so no E event may appear at any point.
        for (const auto& e : rec.events) EXPECT_NE(e[0], 'E') << c.name;
        std::vector<uint8_t> old;
        ASSERT_TRUE(platform::io::ReadFileBytes(out, old));
        EXPECT_EQ(old.size(), 3u) << c.name;
        EXPECT_TRUE(Exists(m.wav)) << c.name;
        ExpectNoTemporaries(m);
    }
}

TEST_F(AviSinkTest, DeleteSourcesAfterUse) {
    for (int del : {0, 1}) {
        Material m;
        avitest::MakeMaterial(m, 3, 4, 4, 10, 300);
        Recorder rec;
        // The same export run with deletion off and then on. The sources' presence must follow the
        // flag exactly.
        ASSERT_EQ(Export(m, &rec, m.file("out.avi"), del), 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Exists(m.frameFile(i)), del == 0);
        EXPECT_EQ(Exists(m.wav), del == 0);
    }
    // Without a progress interface the frames stay; the WAV still goes after a good save.
    Material m;
    avitest::MakeMaterial(m, 2, 4, 4, 10, 200);
    // With no recorder, the export deletes the WAV after the save but leaves the frame files.
    ASSERT_EQ(Export(m, nullptr, m.file("out.avi"), 1), 1);
    EXPECT_TRUE(Exists(m.frameFile(0)));
    EXPECT_FALSE(Exists(m.wav));
}

TEST_F(AviSinkTest, CompressionChoice) {
    FixedChoice choice;
    // Stays installed for every block below. TearDown removes it.
    SetAviSinkPrompter(&choice);
    {
        // Option 0: no choice offered, uncompressed frames.
        Material m;
        avitest::MakeMaterial(m, 2, 8, 8, 10, 200);
        // nOption is left at its made value here, and the prompter is never consulted.
        ASSERT_EQ(Export(m, nullptr, m.file("a.avi")), 1);
        EXPECT_EQ(choice.asked, 0);
    }
    {
        // Cancelled: no output, no error, temporaries gone, the save still ends.
        Material m;
        avitest::MakeMaterial(m, 2, 8, 8, 10, 200);
        m.info.nOption = 1;
        choice.cancel = true;
        Recorder rec;
        // The chooser's cancel ends the export with 0. The events still run through the save's
        // S101 and F0, with no E event.
        EXPECT_EQ(Export(m, &rec, m.file("b.avi")), 0);
        EXPECT_EQ(choice.asked, 1);
        EXPECT_EQ(rec.without('P'), (std::vector<std::string>{"S100", "S102", "D", "S101", "F0"}));
        // b.avi was not created beforehand, so it is absent only if the export wrote nothing
        // there.
        EXPECT_FALSE(Exists(m.file("b.avi")));
        ExpectNoTemporaries(m);
        choice.cancel = false;
    }
    {
        // A handler we have no codec for: the save fails with error 4.
        Material m;
        avitest::MakeMaterial(m, 2, 8, 8, 10, 200);
        m.info.nOption = 1;
        choice.handler = FourCC("cvid");
        Recorder rec;
        EXPECT_EQ(Export(m, &rec, m.file("c.avi")), 0);
        // The sink reports status E4 and still ends the save with F0. The export returns 0 and no
        // output is created.
        EXPECT_TRUE(rec.has("E4"));
        EXPECT_EQ(rec.events.back(), "F0");
        EXPECT_FALSE(Exists(m.file("c.avi")));
        ExpectNoTemporaries(m);
    }
    struct Case { const char* handler; const char* codec; };
    for (auto c : {Case{"MJPG", "mjpeg"}, Case{"FMP4", "mpeg4"}}) {
        Material m;
        avitest::MakeMaterial(m, 12, 32, 24, 12, 1000);
        m.info.nOption = 1;
        // Views the handler literal as a 5-char array, four letters plus the terminator, to match
        // FourCC's array-reference parameter.
        choice.handler = FourCC((const char(&)[5]) * c.handler);
        std::string out = m.file("z.avi");
        ASSERT_EQ(Export(m, nullptr, out), 1) << c.handler;
        platform::media::AviReader r;
        ASSERT_TRUE(r.Open(out));
        EXPECT_EQ(r.Streams()[0].handler, choice.handler);
        EXPECT_EQ(r.Streams()[0].chunks.size(), 12u);
        // Without ffprobe, only the AviReader checks above are made for this codec.
        if (!avitest::HaveTool("ffprobe")) continue;
        EXPECT_EQ(avitest::Probe(out, "v:0", "stream=codec_name,nb_read_frames", true),
                  std::string("codec_name=") + c.codec + "\nnb_read_frames=12\n");
        EXPECT_EQ(avitest::Probe(out, "a:0", "stream=codec_name"), "codec_name=pcm_s16le\n");
        std::string errors;
        EXPECT_EQ(avitest::Run("ffmpeg -v error -i " + avitest::Quote(out) + " -f null - 2>&1", &errors), 0);
        EXPECT_EQ(errors, "") << c.handler;
    }
    // No case in this test leads the sink to show a message, since each one ends through a return
    // code or status event.
    EXPECT_TRUE(choice.messages.empty());
}

// A choice settled before the export (a command line) compresses the frames as they come;
// the movie is byte for byte the one the choice after the frames gives, the progress runs
// the same phases, and nobody is asked again.
TEST_F(AviSinkTest, ChoiceMadeInAdvanceGivesTheSameMovie) {
    // Answers through ChoiceMadeInAdvance, so the sink can compress frames during the frame pass
    // without asking later. The inherited ChooseCompression counts any ask that still happens.
    struct InAdvance : FixedChoice {
        int advance = 0;
        bool ChoiceMadeInAdvance(AviSaveOptions& video) override {
            ++advance;
            video.fccHandler = handler;
            return true;
        }
    };
    for (const char* handler : {"DIB ", "MJPG", "FMP4"}) {
        std::vector<uint8_t> movies[2];
        for (int advance = 0; advance < 2; ++advance) {
            FixedChoice after;
            InAdvance before;
            // advance 0 installs the prompter that answers after the frames. advance 1 installs
            // the one that answered in advance. Both carry the same handler.
            FixedChoice& choice = advance ? before : after;
            choice.handler = FourCC((const char(&)[5]) * handler);
            SetAviSinkPrompter(&choice);
            Material m;
            // 33 and 17 are odd, so rows need padding and compressors get dimensions that do not
            // divide evenly.
            avitest::MakeMaterial(m, 9, 33, 17, 10, 1000);  // odd sizes, frames with their sound
            m.info.nOption = 1;
            Recorder rec;
            const std::string out = m.file("o.avi");
            ASSERT_EQ(Export(m, &rec, out), 1) << handler;
            EXPECT_EQ(choice.asked, advance ? 0 : 1) << handler;
            if (advance) {
                EXPECT_EQ(before.advance, 1) << handler;
            }
            EXPECT_EQ(rec.without('P'), (std::vector<std::string>{"S100", "S102", "D", "S101", "F0"})) << handler;
            const std::vector<int> p = rec.progress();
            EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << handler;
            ASSERT_FALSE(p.empty());
            EXPECT_EQ(p.back(), 100) << handler;
            ExpectNoTemporaries(m);
            std::string error;
            // movies[0] holds the after-the-frames result, movies[1] the in-advance one. They are
            // compared byte for byte below.
            ASSERT_TRUE(platform::io::ReadFileBytes(out, movies[advance], &error)) << error;
            // Both prompters are locals of this iteration, so the sink's pointer is cleared before
            // they go out of scope.
            SetAviSinkPrompter(nullptr);
        }
        EXPECT_EQ(movies[0], movies[1]) << handler;
        // The movie must have real content, so two empty or failed reads cannot pass as equal.
        EXPECT_GT(movies[0].size(), 1000u) << handler;
    }
}

TEST_F(AviSinkTest, MessageBoxOnlyWithOptionOne) {
    FixedChoice prompter;
    prompter.handler = FourCC("DIB ");
    SetAviSinkPrompter(&prompter);
    for (int option : {0, 1}) {
        Material m;
        avitest::MakeMaterial(m, 2, 8, 8, 10, 200);
        m.info.nOption = option;
        CAviSink sink;
        sink.SetMediaInfo(&m.info);
        // The working folder does not exist, so the export fails with status E9 whichever option
        // is set.
        sink.SetupWorkingDirectory((m.dir.path() + "/no/such/folder/").c_str(), 0);
        Recorder rec;
        sink.RegistProgress(&rec);
        EXPECT_EQ(sink.Export(nullptr, m.file("o.avi").c_str()), 0);
        EXPECT_TRUE(rec.has("E9"));
        // After option 0 no message exists. After option 1 exactly one does, so only option 1
        // shows the failure to the user.
        EXPECT_EQ(prompter.messages.size(), size_t(option));
    }
    ASSERT_EQ(prompter.messages.size(), 1u);
    // rfind at position 0 checks that the message begins with this text. The rest of the message
    // is not checked.
    EXPECT_EQ(prompter.messages[0].rfind("AVIFileOpen error!\nFILE:\"", 0), 0u);
}

// Past the RIFF part limit the movie goes on as an OpenDML file that ffprobe reads whole.
TEST_F(AviSinkTest, LongMoviesContinueAsOpenDml) {
    // 256 KiB per RIFF part. 40 frames of 160*120*3 = 57600 bytes come to about 2.3 MB of video
    // alone, so the movie must spread over several parts.
    AviSinkSetRiffLimitForTesting(256 * 1024);
    Material m;
    avitest::MakeMaterial(m, 40, 160, 120, 20, 2000);
    std::string out = m.file("long.avi");
    ASSERT_EQ(Export(m, nullptr, out), 1);
    platform::media::AviReader r;
    ASSERT_TRUE(r.Open(out));
    // Five is a lower bound that allows for how parts are split, not an exact count.
    EXPECT_GE(r.RiffParts(), 5u);
    EXPECT_EQ(r.Streams()[0].chunks.size(), 40u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(r.ReadChunk(0, 39, bytes));
    // Reading the last frame shows that chunks beyond the first RIFF part are indexed and
    // reachable.
    EXPECT_EQ(bytes, m.frames[39].bits);
    if (!avitest::HaveTool("ffprobe")) return;
    EXPECT_EQ(avitest::Probe(out, "v:0", "stream=nb_read_frames", true), "nb_read_frames=40\n");
    EXPECT_EQ(avitest::Probe(out, "a:0", "stream=nb_read_frames", true).empty(), false);
    // 40 frames at 20 fps give 2.0 s. ffprobe must see the full length, not just the first RIFF
    // part.
    EXPECT_EQ(avitest::Probe(out, "", "format=duration"), "duration=2.000000\n");
    std::string errors;
    EXPECT_EQ(avitest::Run("ffmpeg -v error -i " + avitest::Quote(out) + " -f null - 2>&1", &errors), 0);
    EXPECT_EQ(errors, "");
}

// Another process holds the save lock until our save has begun: the frame pass runs
// without the lock, the save waits for it.
TEST_F(AviSinkTest, SavesWaitForAnotherProcessHoldingTheLock) {
    Material m;
    avitest::MakeMaterial(m, 3, 8, 8, 10, 300);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    // The child only takes the lock and signals. It never calls the sink.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::fs::FileLock lock(CAviSink::kExportLockName);
        // The child reports whether it got the lock. The parent stops the test at once if it did
        // not.
        bool got = lock.Lock();
        (void)!::write(ready[1], got ? "1" : "0", 1);
        // Waits up to 10 s for the parent's "g", so a parent that never reaches the save cannot
        // keep the child alive forever.
        pollfd p{go[0], POLLIN, 0};
        ::poll(&p, 1, 10000);  // the parent's save has started (or the parent is stuck)
        // Holds the lock a further 300 ms after the parent's save begins. Any wait the parent
        // shows comes from this.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // _exit skips destructors and leaves the process without returning into the test code.
        // Releasing the lock then rests on the process ending.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    using Clock = std::chrono::steady_clock;
    struct Timed : Recorder {
        int signal = -1;
        Clock::time_point saveStart{}, firstSaveProgress{};
        // Status 101 starts the save. Its time is recorded and the child is told to begin its
        // final 300 ms hold.
        int OnStatus(int code) override {
            if (code == 101) {
                saveStart = Clock::now();
                (void)!::write(signal, "g", 1);
            }
            return Recorder::OnStatus(code);
        }
        int OnProgress(int p) override {
            // The first progress at or above 50 belongs to the save, and it can only come once the
            // save has the lock.
            if (p >= 50 && firstSaveProgress == Clock::time_point{}) firstSaveProgress = Clock::now();
            return Recorder::OnProgress(p);
        }
    } rec;
    rec.signal = go[1];
    // The frame pass has to finish while the child still holds the lock, or status 101 and the
    // child's hold would never start.
    EXPECT_EQ(Export(m, &rec, m.file("out.avi")), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(rec.firstSaveProgress - rec.saveStart).count();
    // 250 ms, under the child's 300 ms hold, allows for timing noise while still showing the save
    // waited.
    EXPECT_GE(ms, 250);
    EXPECT_EQ(rec.events.back(), "F0");
}

TEST_F(AviSinkTest, CopiesKeepTheSettings) {
    Material m;
    avitest::MakeMaterial(m, 2, 4, 4, 10, 200);
    CAviSink a;
    a.SetMediaInfo(&m.info);
    a.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 0);
    Recorder rec;
    a.RegistProgress(&rec);
    // b is copy-constructed and c copy-assigned from a configured sink. Neither is set up again,
    // so each must carry MEDIAINFO, working folder and recorder from a.
    CAviSink b(a), c;
    c = a;
    EXPECT_EQ(b.Export(nullptr, m.file("b.avi").c_str()), 1);
    EXPECT_EQ(c.Export(nullptr, m.file("c.avi").c_str()), 1);
    // Both copies report to the one recorder they share with a, so two completed exports leave two
    // F0 events.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "F0"), 2);
    // Zero-pads to the given width. A number already wider is kept in full, so frame numbers past
    // 9999 still get unique names.
    EXPECT_EQ(a.DigitHelper(7, 4), "0007");
    EXPECT_EQ(a.DigitHelper(12345, 4), "12345");  // frame 10000 on keeps every digit
    // An empty MEDIAINFO pointer changes nothing.
    EXPECT_EQ(a.SetMediaInfo(nullptr), 1);
}

// Links planted at the temporary names in the working folder lead nowhere: the export
// makes its files new in a private folder of its own and leaves the linked file alone.
TEST_F(AviSinkTest, PlantedLinksAtTheTemporaryNamesAreNotFollowed) {
    Material m;
    avitest::MakeMaterial(m, 3, 8, 6, 10, 300);
    platform::io::PrivateTempDir elsewhere;
    ASSERT_TRUE(elsewhere.Create("qvelsewhere"));
    std::string precious = elsewhere.file("precious");
    // The target sits outside the working folder. The export must neither write through the links
    // nor delete the file.
    ASSERT_TRUE(platform::io::WriteFileAtomically(precious, std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    for (const char* name : {CAviSink::kNoSoundName, CAviSink::kPreFileName})
        ASSERT_EQ(::symlink(precious.c_str(), m.file(name).c_str()), 0);
    std::string out = m.file("out.avi");
    ASSERT_EQ(Export(m, nullptr, out), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(precious, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    struct stat st {};
    // lstat does not follow links, so this proves the output is a regular file of its own and not
    // a link the export followed.
    ASSERT_EQ(::lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    platform::media::AviReader r;
    ASSERT_TRUE(r.Open(out));
    EXPECT_EQ(r.Streams()[0].chunks.size(), 3u);
    for (const char* name : {CAviSink::kNoSoundName, CAviSink::kPreFileName}) {
        ASSERT_EQ(::lstat(m.file(name).c_str(), &st), 0);
        // The planted links are untouched. The test removes them itself so the temporaries check
        // sees only what the export left.
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ::unlink(m.file(name).c_str());
    }
    ExpectNoTemporaries(m);
}

// Exports into one folder each have their own temporary folder. What a killed export left
// is removed by the next export there; the folder of an export still running stays.
TEST_F(AviSinkTest, KilledExportsLeftoversGoLiveExportsStay) {
    Material m;
    avitest::MakeMaterial(m, 4, 16, 12, 10, 400);
    // Lists, sorted, the working folder's entries whose names begin with the sink's work-folder
    // prefix.
    auto workFolders = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(m.dir.path()))
            if (e.path().filename().string().rfind(CAviSink::kWorkFolderPrefix, 0) == 0) found.push_back(e.path());
        std::sort(found.begin(), found.end());
        return found;
    };
    // A child export that stops for good in its frame pass, its silent movie begun.
    auto stuckExport = [&](const std::string& output) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            Recorder rec;
            // At the first progress above 0 the child signals the parent and then pauses for good,
            // with its frame pass begun and its temporary files in place.
            rec.answer = [&](int p) {
                if (p > 0) {
                    (void)!::write(ready[1], "r", 1);
                    for (;;) ::pause();
                }
                return 1;
            };
            CAviSink sink;
            sink.SetMediaInfo(&m.info);
            sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 0);
            sink.RegistProgress(&rec);
            sink.Export(nullptr, output.c_str());
            // Reached only if the export returns without getting stuck. The exit code 1 is never
            // examined.
            _exit(1);
        }
        char c = 0;
        // Blocks until the child is stuck, so the folder listing below sees its work folder.
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        return pid;
    };
    // Children that stay stuck are killed whatever the test's outcome.
    struct Reaper {
        std::vector<pid_t> pids;
        // Kills and reaps one child, then drops it from the list so the destructor does not kill
        // it again.
        void kill(pid_t pid) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pids.erase(std::remove(pids.begin(), pids.end(), pid), pids.end());
        }
        ~Reaper() {
            // Iterates over a copy, because kill erases from pids while the loop runs.
            for (pid_t p : std::vector<pid_t>(pids)) kill(p);
        }
    } reaper;
    pid_t running = stuckExport(m.file("b.avi"));
    reaper.pids.push_back(running);
    std::vector<std::string> live = workFolders();
    ASSERT_EQ(live.size(), 1u);
    pid_t killed = stuckExport(m.file("a.avi"));
    reaper.pids.push_back(killed);
    std::vector<std::string> both = workFolders();
    // Two exports running at once in one folder each made a work folder of their own.
    ASSERT_EQ(both.size(), 2u);  // one each, never shared
    // live holds only the running export's folder, so the other folder of the two is the one about
    // to be killed.
    std::string left = both[0] == live[0] ? both[1] : both[0];
    EXPECT_TRUE(Exists(left + "/" + CAviSink::kNoSoundName));
    reaper.kill(killed);
    // SIGKILL gives the child no chance to clean up, so its work folder and files remain.
    ASSERT_TRUE(Exists(left));  // a killed export cleans nothing

    // This new export must remove the killed export's folder and keep the folder of the export
    // still running.
    EXPECT_EQ(Export(m, nullptr, m.file("c.avi")), 1);
    EXPECT_FALSE(Exists(left));
    EXPECT_EQ(workFolders(), live);
    EXPECT_TRUE(Exists(live[0] + "/" + CAviSink::kNoSoundName));  // the running export's
    reaper.kill(running);
    // Neither stuck export got past its frame pass, so neither output was ever created.
    EXPECT_FALSE(Exists(m.file("a.avi")));
    EXPECT_FALSE(Exists(m.file("b.avi")));
}

// Sources are deleted only once the movie is whole in its place: a save that fails or is
// cancelled leaves every frame and the WAV.
TEST_F(AviSinkTest, DeleteSourcesWaitsForTheMovieInPlace) {
    FixedChoice choice;
    SetAviSinkPrompter(&choice);
    struct Case {
        const char* name;
        // Adjusts the material, prompter, recorder or output name so the export ends the way the
        // case's name says.
        void (*prepare)(Material&, FixedChoice&, Recorder&, std::string& out);
        int result;
        bool sourcesKept;
    };
    const Case cases[] = {
        {"saved", [](Material&, FixedChoice&, Recorder&, std::string&) {}, 1, false},
        {"save cancelled", [](Material&, FixedChoice&, Recorder& rec, std::string&) {
             // The answer is 0 only at progress 60 or more, which falls in the save's 50..100
             // range, so the frame pass finishes first.
             rec.answer = [](int p) { return p >= 60 ? 0 : 1; };
         }, 0, true},
        {"save failed", [](Material& m, FixedChoice& c, Recorder&, std::string&) {
             m.info.nOption = 1;
             // Option 1 with a handler that has no codec fails the save itself, as in
             // CompressionChoice.
             c.handler = FourCC("cvid");
         }, 0, true},
        {"output cannot be replaced", [](Material& m, FixedChoice&, Recorder&, std::string& out) {
             // A folder already stands at the output's name, so the finished movie cannot be put
             // in place.
             out = m.file("a-folder");
             ::mkdir(out.c_str(), 0700);
         }, 0, true},
    };
    for (const auto& c : cases) {
        Material m;
        avitest::MakeMaterial(m, 3, 8, 8, 10, 300);
        // FixedChoice is shared by all cases, so the handler changed by "save failed" is reset for
        // every case.
        choice.handler = FourCC("DIB ");
        Recorder rec;
        std::string out = m.file("out.avi");
        c.prepare(m, choice, rec, out);
        EXPECT_EQ(Export(m, &rec, out, 1), c.result) << c.name;
        // Every case asks for deletion (1). Sources go only when the result is 1, and all three
        // frames and the WAV must agree.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Exists(m.frameFile(i)), c.sourcesKept) << c.name << " frame " << i;
        EXPECT_EQ(Exists(m.wav), c.sourcesKept) << c.name;
        ExpectNoTemporaries(m);
    }
}

// An output that is one of the export's inputs (by name, hard link or symbolic link) is
// refused before any work; every input stays as it was.
TEST_F(AviSinkTest, OutputThatIsAnInputIsRefused) {
    // Builds an output name that is, or leads to, one of the inputs. The text is what the refusal
    // must say about it.
    struct Case { const char* name; std::string (*output)(Material&); const char* text; };
    const Case cases[] = {
        {"the WAV", [](Material& m) { return m.wav; }, "is the WAV input"},
        {"a frame", [](Material& m) { return m.frameFile(2); }, "is frame 2"},
        {"a hard link to a frame", [](Material& m) {
             std::string out = m.file("linked.avi");
             // A hard link has a different name but the same file, so a check by name alone would
             // miss it.
             EXPECT_EQ(::link(m.frameFile(0).c_str(), out.c_str()), 0);
             return out;
         }, "is frame 0"},
        {"a symbolic link to the WAV", [](Material& m) {
             std::string out = m.file("sym.avi");
             EXPECT_EQ(::symlink(m.wav.c_str(), out.c_str()), 0);
             return out;
         }, "is the WAV input"},
    };
    for (const auto& c : cases) {
        Material m;
        avitest::MakeMaterial(m, 3, 8, 8, 10, 300);
        std::string out = c.output(m);
        // Records all four inputs' bytes, three frames and the WAV, to prove afterwards that none
        // was touched.
        std::vector<std::vector<uint8_t>> before(4);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(platform::io::ReadFileBytes(m.frameFile(i), before[size_t(i)]));
        ASSERT_TRUE(platform::io::ReadFileBytes(m.wav, before[3]));
        Recorder rec;
        CAviSink sink;
        sink.SetMediaInfo(&m.info);
        sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 1);
        sink.RegistProgress(&rec);
        EXPECT_EQ(sink.Export(nullptr, out.c_str()), 0) << c.name;
        // The refusal comes before any other event, with no frame pass and no save, and
        // deleteSources set to 1 deletes nothing.
        EXPECT_EQ(rec.events, (std::vector<std::string>{"E2"})) << c.name;
        EXPECT_NE(sink.ErrorText().find(c.text), std::string::npos) << c.name << ": " << sink.ErrorText();
        // The refusal names the output exactly as given, in single quotes, even when it is a link.
        EXPECT_NE(sink.ErrorText().find("'" + out + "'"), std::string::npos) << sink.ErrorText();
        for (int i = 0; i < 4; ++i) {
            std::vector<uint8_t> now;
            // Indexes 0..2 are the frames and index 3 is the WAV, matching the order of before.
            ASSERT_TRUE(platform::io::ReadFileBytes(i < 3 ? m.frameFile(i) : m.wav, now)) << c.name;
            EXPECT_EQ(now, before[size_t(i)]) << c.name << " input " << i;
        }
        ExpectNoTemporaries(m);
    }
}
