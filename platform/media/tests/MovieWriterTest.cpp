// Movies through FFmpeg: every container and encoder pair decodes cleanly, odd sizes are
// padded, the sound is converted to what the encoder takes, and a failed or cancelled
// write leaves the old output as it was.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MediaTestSupport.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/WavFileReader.h"
#include "platform/wave/WavFile.h"

using namespace platform::media;

namespace {

// Frames f0000.bmp .. and a tone in a private folder.
struct Material {
    // Holds the frames, the WAV and every movie written; tests count its files to show that no
    // temporary file is left.
    platform::io::PrivateTempDir dir;
    int count = 0;
    // Writes frames BMPs, frame i from Pattern with seed i so consecutive frames differ, then a
    // 440 Hz sine with the given channel count and sample size.
    Material(int32_t w, int32_t h, int frames, uint32_t rate, uint32_t fps, uint16_t channels = 1, uint16_t bits = 16) {
        EXPECT_TRUE(dir.Create("qv-movie-"));
        count = frames;
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE(platform::io::WriteFileAtomically(frame(i), EncodeBmp24(mediatest::Pattern(w, h, i))));
        // The sound lasts as long as the frames, rounded down: 8000 Hz with 8 frames at 15 fps
        // gives 64000 / 15 = 4266 samples per channel.
        const size_t samples = size_t(rate) * size_t(frames) / fps;
        std::vector<uint8_t> pcm;
        for (size_t s = 0; s < samples; ++s)
            for (int c = 0; c < channels; ++c) {
                double v = std::sin(s * 2 * M_PI * 440.0 / rate) * 0.5;
                // 8-bit PCM is unsigned around 128, here from 78 to 178.
                if (bits == 8) pcm.push_back(static_cast<uint8_t>(128 + v * 100));
                else {
                    // 16-bit PCM is signed little-endian, low byte first, with a peak of about
                    // 10000.
                    auto x = static_cast<int16_t>(v * 20000);
                    pcm.push_back(static_cast<uint8_t>(x & 0xFF));
                    pcm.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
                }
            }
        EXPECT_TRUE(platform::wave::WriteWavFile(wav(), platform::wave::MakePcmFormat(rate, bits, channels), pcm));
    }
    std::string frame(int i) const {
        char name[32];
        // Four-digit names, so f0000.bmp to f0029.bmp for the largest set here.
        std::snprintf(name, sizeof name, "f%04d.bmp", i);
        return dir.file(name);
    }
    std::string wav() const { return dir.file("voice.wav"); }
    // Opens a source that asks frame() for each of count paths at fps and takes the sound from
    // wav(); on failure the error text is reported and a null pointer comes back.
    std::unique_ptr<MovieSource> source(uint32_t fps) const {
        std::string error;
        auto s = OpenSequenceMovieSource([this](int i) { return frame(i); }, count, fps, wav(), &error);
        EXPECT_TRUE(s) << error;
        return s;
    }
};

// Entry names in folder, sorted, without "." and ".."; other names starting with a dot are kept,
// and the list is empty when the folder cannot be opened.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != ".."))
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The first frame of a movie as ffmpeg decodes it, one number a byte in `pixFmt`
// ("bgr24", "gray", ...); empty when ffmpeg fails.
std::vector<int> FirstFrame(const std::string& movie, const char* pixFmt) {
    std::string raw;
    // od prints each byte as an unsigned decimal with no address column, and -v keeps repeated
    // lines instead of collapsing them into "*".
    if (mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(movie) + " -frames:v 1 -f rawvideo -pix_fmt " + pixFmt +
                           " - | od -An -v -tu1",
                       &raw) != 0)
        return {};
    std::vector<int> bytes;
    for (const char* p = raw.c_str(); *p;) {
        char* end;
        // strtol skips the spaces and line ends between numbers; the loop stops at the first place
        // where no number parses.
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        bytes.push_back(static_cast<int>(v));
        p = end;
    }
    return bytes;
}

}  // namespace

TEST(MovieWriter, EveryFormatDecodesCleanlyWithTheRightCodecsAndSizes) {
    if (!mediatest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    struct Case {
        const char* container;
        const char* video;
        const char* audio;
        int32_t w, h;
        uint32_t rate;
        uint16_t channels, bits;
        const char* videoName;  // what ffprobe names
        const char* audioName;
        int32_t codedW, codedH;
        int sampleRate;
        int outChannels;
    };
    // Coded sizes and rates per case: wmv2 pads 257 to 258, libx264 pads 257x255 to 258x256, rv20
    // pads 257 to 260, rv10 pads 100x60 to 112x64, and mjpeg keeps 160x120. real_144 turns 44100
    // Hz stereo into 8000 Hz mono, ac3 raises 8000 Hz to 32000, and ffprobe names real_144 ra_144.
    const Case cases[] = {
        {"asf", "wmv2", "wmav2", 257, 257, 8000, 1, 16, "wmv2", "wmav2", 258, 258, 8000, 1},
        {"mov", "libx264", "aac", 257, 255, 22050, 2, 16, "h264", "aac", 258, 256, 22050, 2},
        {"mov", "mjpeg", "pcm_u8", 160, 120, 11025, 1, 8, "mjpeg", "pcm_u8", 160, 120, 11025, 1},
        {"rm", "rv20", "real_144", 257, 257, 44100, 2, 16, "rv20", "ra_144", 260, 260, 8000, 1},
        {"rm", "rv10", "ac3", 100, 60, 8000, 1, 8, "rv10", "ac3", 112, 64, 32000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.container) + " " + c.video + " " + c.audio);
        // Eight frames at 15 fps, the same rate the source is opened at below.
        Material m(c.w, c.h, 8, c.rate, 15, c.channels, c.bits);
        MovieSettings s;
        s.container = c.container;
        s.videoCodec = c.video;
        s.audioCodec = c.audio;
        const std::string out = m.dir.file("out.movie");
        int calls = 0, last = -1;
        bool rising = true;
        MovieWriter w;
        // Progress must never go down, must end at 100 and must come at least once per frame;
        // returning true lets the write go on.
        w.SetProgress([&](int p) {
            rising = rising && p >= last;
            last = p;
            ++calls;
            return true;
        });
        auto src = m.source(15);
        ASSERT_TRUE(src);
        std::string error;
        ASSERT_TRUE(w.Write(*src, s, out, &error)) << error;
        EXPECT_GE(calls, 8);
        EXPECT_TRUE(rising);
        EXPECT_EQ(last, 100);
        std::string decodeErrors;
        // The whole movie is decoded to the null muxer with its errors in the captured output, so
        // any decoder complaint fails the empty-string check below.
        EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(out) + " -f null - 2>&1", &decodeErrors), 0);
        EXPECT_EQ(decodeErrors, "");
        std::string video, audio;
        // csv=p=0 prints just "codec,width,height" and a line end, hence the "\n" in the expected
        // strings.
        mediatest::Run("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 " +
                           mediatest::Quote(out),
                       &video);
        mediatest::Run("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
                       "-of csv=p=0 " + mediatest::Quote(out),
                       &audio);
        EXPECT_EQ(video, std::string(c.videoName) + "," + std::to_string(c.codedW) + "," + std::to_string(c.codedH) + "\n");
        EXPECT_EQ(audio, std::string(c.audioName) + "," + std::to_string(c.sampleRate) + "," +
                             std::to_string(c.outChannels) + "\n");
        // The static size query must agree with the size the encoder really coded.
        EXPECT_EQ(MovieWriter::PaddedSize(c.video, c.w, c.h), std::make_pair(c.codedW, c.codedH));
        // Only the movie and the inputs are left: no temporary file.
        EXPECT_EQ(filesIn(m.dir.path()).size(), 8u + 2u);
    }
}

// The padding repeats the edge pixels: the decoded right column equals the last real one.
TEST(MovieWriter, PaddingCopiesTheEdgeInsteadOfScaling) {
    if (!mediatest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    // Two 9x8 frames, with 8000 Hz sound at 10 fps.
    Material m(9, 8, 2, 8000, 10);
    MovieSettings s;
    s.container = "mov";
    s.videoCodec = "qtrle";  // lossless: the pixels come back exactly
    s.audioCodec = "pcm_s16le";
    const std::string out = m.dir.file("pad.mov");
    MovieWriter w;
    auto src = m.source(10);
    std::string error;
    ASSERT_TRUE(w.Write(*src, s, out, &error)) << error;
    // qtrle keeps the 9x8 size, so the decoded frame must equal frame 0, Pattern with seed 0, byte
    // for byte.
    const std::vector<int> bytes = FirstFrame(out, "bgr24");
    auto expected = mediatest::TopDownRows(mediatest::Pattern(9, 8, 0));
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], expected[i]) << i;
    // rv10 pads a light 9x8 frame to 16x16: the added pixels repeat the edge, so the
    // whole decoded picture stays light (black bars would show as dark bytes).
    Dib24 light = MakeDib24(9, 8);
    // 0xE0 is 224 in every channel; both frame files are overwritten and a new source is opened on
    // them.
    std::fill(light.bits.begin(), light.bits.end(), uint8_t(0xE0));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(platform::io::WriteFileAtomically(m.frame(i), EncodeBmp24(light)));
    s.container = "rm";
    s.videoCodec = "rv10";
    s.audioCodec = "ac3";
    const std::string rm = m.dir.file("pad.rm");
    auto lightSource = m.source(10);
    // Reuses the same writer and settings object, now set to rm with rv10 and ac3.
    ASSERT_TRUE(w.Write(*lightSource, s, rm, &error)) << error;
    EXPECT_EQ(mediatest::Probe(rm, "v:0", "width"), "16");
    const std::vector<int> gray = FirstFrame(rm, "gray");
    // An empty decode gives 0 here, so the check below fails instead of reading an empty range.
    const int darkest = gray.empty() ? 0 : *std::min_element(gray.begin(), gray.end());
    EXPECT_EQ(gray.size(), size_t(16 * 16));
    // Leaves room for lossy rv10 around 224, while black bars would pull the minimum far lower.
    EXPECT_GT(darkest, 180);
    // wmv2 and libx264 pad to even sides; rv20 to fours.
    EXPECT_EQ(MovieWriter::PaddedSize("rv10", 9, 8), std::make_pair(16, 16));
    EXPECT_EQ(MovieWriter::PaddedSize("wmv2", 9, 7), std::make_pair(10, 8));
    EXPECT_EQ(MovieWriter::PaddedSize("libx264", 9, 7), std::make_pair(10, 8));
    EXPECT_EQ(MovieWriter::PaddedSize("rv20", 9, 7), std::make_pair(12, 8));
}

// Frames of another size are scaled upright: straight into the encoder's format when the
// wanted size needs no padding, scaled first and then padded when it does. The frame's
// top-left quarter is dark, the rest light; the decoded picture shows the same.
TEST(MovieWriter, ScaledFramesStayUprightWithOrWithoutPadding) {
    if (!mediatest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    // The frames start as 64x48 patterns and are replaced below by the quartered picture.
    Material m(64, 48, 2, 8000, 10);
    Dib24 quarter = MakeDib24(64, 48);
    for (int32_t y = 0; y < 48; ++y)  // bottom-up rows: row 47 of the DIB is the top
        for (int32_t x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                quarter.bits[size_t(47 - y) * quarter.stride + size_t(x) * 3 + size_t(c)] = x < 32 && y < 24 ? 0x20 : 0xE0;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(platform::io::WriteFileAtomically(m.frame(i), EncodeBmp24(quarter)));
    struct Case {
        const char* video;
        int32_t w, h, codedW, codedH;
    } const cases[] = {
        {"qtrle", 32, 24, 32, 24},   // no padding: one pass
        {"mjpeg", 31, 23, 32, 24},   // padded to even sides after the scaling
        {"libx264", 40, 30, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        MovieSettings s;
        s.container = "mov";
        s.videoCodec = c.video;
        s.audioCodec = "pcm_s16le";
        // The wanted size differs from the 64x48 frames, which makes the writer scale.
        s.width = c.w;
        s.height = c.h;
        const std::string out = m.dir.file(std::string("scaled-") + c.video + ".mov");
        MovieWriter w;
        auto src = m.source(10);
        std::string error;
        ASSERT_TRUE(w.Write(*src, s, out, &error)) << error;
        EXPECT_EQ(mediatest::Probe(out, "v:0", "width"), std::to_string(c.codedW));
        EXPECT_EQ(mediatest::Probe(out, "v:0", "height"), std::to_string(c.codedH));
        const std::vector<int> gray = FirstFrame(out, "gray");
        ASSERT_EQ(gray.size(), size_t(c.codedW) * size_t(c.codedH));
        // The decoded gray bytes are top-down rows codedW wide.
        auto at = [&](int x, int y) { return gray[size_t(y) * size_t(c.codedW) + size_t(x)]; };
        // The points sit at the quarter marks of the wanted size: for mjpeg at 31x23, (7, 5) is
        // top left, (23, 5) top right and (7, 17) bottom left.
        EXPECT_LT(at(c.w / 4, c.h / 4), 90) << "top left";
        EXPECT_GT(at(c.w * 3 / 4, c.h / 4), 160) << "top right";
        EXPECT_GT(at(c.w / 4, c.h * 3 / 4), 160) << "bottom left";
        // The padded corner lies in the light bottom-right area, so repeated edge pixels keep it
        // above 160.
        EXPECT_GT(at(c.codedW - 1, c.codedH - 1), 160) << "the padded corner";
    }
}

TEST(MovieWriter, EncoderQueryAndRates) {
    EXPECT_TRUE(MovieWriter::HasEncoder("wmv2"));
    EXPECT_TRUE(MovieWriter::HasMuxer("rm"));
    EXPECT_FALSE(MovieWriter::HasEncoder("no-such-codec"));
    EXPECT_FALSE(MovieWriter::HasMuxer("no-such-muxer"));
    struct Case { const char* codec; int in, out; };
    // Per the table, ac3 raises 8000 and 22050 Hz to 32000 but keeps 44100, real_144 turns 44100
    // into 8000, and wmav2 and aac keep the input rate.
    const Case cases[] = {{"ac3", 8000, 32000}, {"ac3", 44100, 44100}, {"ac3", 22050, 32000},
                          {"real_144", 44100, 8000}, {"wmav2", 11025, 11025}, {"aac", 8000, 8000}};
    for (const auto& c : cases) EXPECT_EQ(MovieWriter::EncoderRate(c.codec, c.in), c.out) << c.codec << " " << c.in;
}

// A failure and a cancel leave the user's old output byte for byte, and no temporary file.
TEST(MovieWriter, FailureOrCancelKeepsTheOldOutput) {
    // Thirty frames give the progress callback enough steps to stop part way.
    Material m(32, 32, 30, 8000, 15);
    const std::string out = m.dir.file("old.wmv");
    // A three-byte file stands for the user's earlier output and must survive each case.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    struct Case {
        const char* name;
        const char* video;
        int cancelAt;  // percent at which the progress answers false; -1 never
        bool flag;     // cancel through the flag instead
    };
    const Case cases[] = {
        {"unknown encoder", "no-such-codec", -1, false},
        {"cancel by progress", "wmv2", 30, false},
        {"cancel flag", "wmv2", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the old file before every case.
        ASSERT_TRUE(platform::io::WriteFileAtomically(out, old));
        MovieSettings s;
        s.container = "asf";
        s.videoCodec = c.video;
        s.audioCodec = "wmav2";
        MovieWriter w;
        w.SetProgress([&](int p) {
            // The flag case calls Cancel from inside the callback at 20% while still returning
            // true.
            if (c.flag && p >= 20) w.Cancel();
            // True lets the write continue; false is returned once p reaches cancelAt.
            return c.cancelAt < 0 || p < c.cancelAt;
        });
        auto src = m.source(15);
        std::string error;
        // Each case must fail and give a reason, whether the encoder is unknown or the write was
        // cancelled.
        EXPECT_FALSE(w.Write(*src, s, out, &error));
        EXPECT_FALSE(error.empty());
        // Cancelled reports a cancel only for the two cancel cases, not for the unknown encoder.
        EXPECT_EQ(w.Cancelled(), c.cancelAt >= 0 || c.flag);
        std::vector<uint8_t> now;
        ASSERT_TRUE(platform::io::ReadFileBytes(out, now));
        EXPECT_EQ(now, old);
        // Thirty frames, voice.wav and old.wmv make 32 files, so nothing was left behind.
        EXPECT_EQ(filesIn(m.dir.path()).size(), 30u + 2u);
    }
}

// Bad WAV files are refused with a reason, from their headers alone.
TEST(WavFileReader, RefusesBrokenFilesWithAReason) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-wavr-"));
    // 8000 Hz 16-bit mono with 100 data bytes.
    auto good = platform::wave::BuildWav(platform::wave::MakePcmFormat(8000, 16, 1), std::vector<uint8_t>(100, 1));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // The "fmt " chunk ends at byte 36 (a 12-byte RIFF header, an 8-byte chunk header and 16 bytes
    // of format), so 30 bytes end inside it and 36 bytes end right after it, before any "data"
    // chunk.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 30);
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    std::vector<uint8_t> float32 = good;
    // Byte 20 is the format tag; 3 replaces PCM's 1.
    float32[20] = 3;
    std::vector<uint8_t> rate = good;
    // Bytes 24 and 25 are the low half of the sample rate: 8000 is 0x1F40, and 0x1F3F is 7999.
    rate[24] = 0x3F;  // 7999 Hz
    rate[25] = 0x1F;
    const Case cases[] = {
        {"short", {'R', 'I', 'F'}, "shorter than a RIFF header"},
        {"cut format", cut, "\"fmt \" chunk"},
        {"no data", noData, "no \"data\" chunk"},
        {"not pcm", float32, "not PCM"},
        {"7999 Hz", rate, "7999"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".wav");
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, c.bytes));
        WavFileReader r;
        std::string error;
        EXPECT_FALSE(r.Open(path, &error)) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        // Every message names the file it refers to.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    const std::string path = dir.file("good.wav");
    ASSERT_TRUE(platform::io::WriteFileAtomically(path, good));
    WavFileReader r;
    ASSERT_TRUE(r.Open(path));
    EXPECT_EQ(r.DataBytes(), 100u);
    uint8_t buf[33];
    size_t got = 0, total = 0;
    // Reads into a 33-byte buffer must still return even counts, so a 16-bit sample is never split
    // across reads; got = 0 marks the end of the data.
    while (r.Read(buf, sizeof buf, got) && got) {
        EXPECT_EQ(got % 2, 0u);
        total += got;
    }
    EXPECT_EQ(total, 100u);
}

// AVIs of other writers store top-down rows (a negative height): the movie keeps the
// picture upright.
TEST(MovieWriter, TopDownAviFramesStayUpright) {
    if (!mediatest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-movie-topdown-"));
    const std::string src = dir.file("src.avi"), out = dir.file("out.mov");
    // One second of 32x24 rawvideo bgr24 at 10 fps, with 8000 Hz sine sound.
    ASSERT_EQ(mediatest::Run("ffmpeg -v error -f lavfi -i testsrc=size=32x24:rate=10 -f lavfi -i "
                             "sine=sample_rate=8000 -t 1 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " +
                             mediatest::Quote(src)),
              0);
    std::string error;
    auto source = OpenAviMovieSource(src, &error);
    ASSERT_TRUE(source) << error;
    // The source reports a positive height.
    EXPECT_EQ(source->Height(), 24);
    MovieSettings s;
    s.container = "mov";
    s.videoCodec = "qtrle";
    s.audioCodec = "pcm_s16le";
    MovieWriter w;
    ASSERT_TRUE(w.Write(*source, s, out, &error)) << error;
    std::string ours, theirs;
    // Both files go through the same pipeline, so the two decimal dumps compare as plain strings;
    // qtrle is lossless, so equal dumps mean equal pixels.
    const std::string frame0 = " -frames:v 1 -f rawvideo -pix_fmt bgr24 - | od -An -v -tu1";
    ASSERT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(out) + frame0, &ours), 0);
    ASSERT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(src) + frame0, &theirs), 0);
    // Keeps two empty dumps from passing as equal.
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
}

// The encoders that take studio-range 4:2:0 get the frame's colours in their places, at the
// frame's own size and padded to the encoder's: a red, a blue, a green and a grey quarter
// come back as such from the decoded movie, the red one at the top left.
TEST(MovieWriter, FourTwoZeroEncodersKeepColoursAndPlaces) {
    if (!mediatest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    struct Case {
        const char* container;
        const char* video;
        int32_t w, h;
    } const cases[] = {
        {"mov", "libx264", 64, 48},
        {"mov", "libx264", 63, 47},  // padded to even sides
        {"asf", "wmv2", 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.video) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        // Material writes two frames, which are replaced below.
        Material m(c.w, c.h, 2, 8000, 10);
        Dib24 quarters = MakeDib24(c.w, c.h);
        for (int32_t y = 0; y < c.h; ++y)  // bottom-up rows: the DIB's last row is the top
            for (int32_t x = 0; x < c.w; ++x) {
                // y counts from the top here, and the row is stored at c.h - 1 - y.
                const bool left = x < c.w / 2, top = y < c.h / 2;
                // The bytes are blue, green, red: the top left is red 220, the top right blue 220,
                // the bottom left green 220 and the bottom right grey 128, with 20 in the other
                // channels.
                const uint8_t bgr[3] = {uint8_t(!left && top ? 220 : !left ? 128 : 20),
                                        uint8_t(left && !top ? 220 : !left && !top ? 128 : 20),
                                        uint8_t(left && top ? 220 : !left && !top ? 128 : 20)};
                std::memcpy(&quarters.bits[size_t(c.h - 1 - y) * quarters.stride + size_t(x) * 3], bgr, 3);
            }
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(platform::io::WriteFileAtomically(m.frame(i), EncodeBmp24(quarters)));
        MovieSettings s;
        s.container = c.container;
        s.videoCodec = c.video;
        // Audio that each container takes: wmav2 in asf, aac in mov.
        s.audioCodec = c.container == std::string("asf") ? "wmav2" : "aac";
        const std::string out = m.dir.file(std::string("quarters.") + c.container);
        MovieWriter w;
        auto src = m.source(10);
        std::string error;
        ASSERT_TRUE(w.Write(*src, s, out, &error)) << error;
        const std::vector<int> rgb = FirstFrame(out, "rgb24");
        // Both encoders here pad to even sides: 63x47 becomes 64x48, and 64x48 stays as it is.
        const int32_t codedW = (c.w + 1) / 2 * 2, codedH = (c.h + 1) / 2 * 2;
        ASSERT_EQ(rgb.size(), size_t(codedW) * size_t(codedH) * 3);
        // rgb24 bytes are red, green, blue; the tolerance of 24 per channel absorbs the lossy
        // 4:2:0 round trip.
        auto near = [&](int x, int y, int r, int g, int b) {
            const int* px = &rgb[(size_t(y) * size_t(codedW) + size_t(x)) * 3];
            return std::abs(px[0] - r) < 24 && std::abs(px[1] - g) < 24 && std::abs(px[2] - b) < 24;
        };
        EXPECT_TRUE(near(c.w / 4, c.h / 4, 220, 20, 20)) << "red at the top left";
        EXPECT_TRUE(near(c.w * 3 / 4, c.h / 4, 20, 20, 220)) << "blue at the top right";
        EXPECT_TRUE(near(c.w / 4, c.h * 3 / 4, 20, 220, 20)) << "green at the bottom left";
        EXPECT_TRUE(near(c.w * 3 / 4, c.h * 3 / 4, 128, 128, 128)) << "grey at the bottom right";
        EXPECT_TRUE(near(codedW - 1, codedH - 1, 128, 128, 128)) << "the padded corner repeats the grey";
    }
}
