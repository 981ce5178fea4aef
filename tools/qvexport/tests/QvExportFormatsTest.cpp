// Every movie verb of qvexport on WAVs of every rate: the movie decodes without an error,
// carries the expected codecs and lasts as long as the frames, within one frame.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/BmpImage.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/wave/WavFile.h"

namespace {

// Six frames at ten per second make 0.6 s of movie, the length every duration check expects.
constexpr int kFps = 10, kCount = 6;

// Frames of one size and a one-second voice at one rate.
struct Sources {
    platform::io::PrivateTempDir dir;
    // Writes f0000.bmp to f0005.bmp, each from the pattern for its own index so the frames differ,
    // and a voice.wav of 16-bit mono sound.
    Sources(int32_t w, int32_t h, uint32_t rate) {
        EXPECT_TRUE(dir.Create("qv-qvexport-fmt-"));
        for (int i = 0; i < kCount; ++i) {
            char name[16];
            // Four-digit numbers after "f" let run() pass the bare prefix <dir>/f to --frames.
            std::snprintf(name, sizeof name, "f%04d.bmp", i);
            EXPECT_TRUE(platform::io::WriteFileAtomically(dir.file(name),
                                                          platform::media::EncodeBmp24(mediatest::Pattern(w, h, i))));
        }
        std::vector<uint8_t> pcm;
        // rate * kCount / kFps samples last as long as the frames: at 8000 Hz, 8000 * 6 / 10 =
        // 4800 samples, 0.6 s; at 11025 Hz, 6615.
        for (uint32_t s = 0; s < rate * kCount / kFps; ++s) {
            // A 300 Hz sine at amplitude 12000, within the 16-bit range.
            auto v = static_cast<int16_t>(std::sin(s * 2 * M_PI * 300.0 / rate) * 12000);
            // Low byte first, the byte order of WAV PCM samples.
            pcm.push_back(static_cast<uint8_t>(v & 0xFF));
            pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        EXPECT_TRUE(platform::wave::WriteWavFile(dir.file("voice.wav"), platform::wave::MakePcmFormat(rate, 16, 1), pcm));
    }
    int run(const std::string& args, const std::string& output, std::string* err) const {
        const std::string errFile = dir.file("stderr");
        // Both environment variables are set to places inside the temp dir for this one command,
        // and the tool's stderr goes to a file that is read back afterwards.
        const std::string cmd = "QV_REGISTRY_DIR=" + mediatest::Quote(dir.path()) +
                                " XDG_DATA_HOME=" + mediatest::Quote(dir.file("xdg")) + " " +
                                mediatest::Quote(QVEXPORT_PATH) + " " + args + " --frames " +
                                mediatest::Quote(dir.file("f")) + " --wav " + mediatest::Quote(dir.file("voice.wav")) +
                                " --fps " + std::to_string(kFps) + " --count " + std::to_string(kCount) + " " +
                                mediatest::Quote(output) + " 2>" + mediatest::Quote(errFile);
        const int raw = std::system(cmd.c_str());
        std::vector<uint8_t> b;
        platform::io::ReadFileBytes(errFile, b);
        *err = std::string(b.begin(), b.end());
        // The command's exit code, or -1 when the shell did not exit normally (for instance when
        // killed by a signal).
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

}  // namespace

TEST(QvExportFormats, EveryVerbAndRateGivesAMovieThatDecodes) {
    if (!mediatest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    struct Case {
        std::string args;
        const char* ext;
        const char* video;
        const char* audio;
        int32_t w, h, codedW;
    };
    std::vector<Case> cases;
    // Five WMV profiles, each coded at its own width of 34.
    for (int p = 0; p <= 4; ++p) cases.push_back({"wmv --profile " + std::to_string(p), "wmv", "wmv2", "wmav2", 34, 26, 34});
    for (int a = 0; a <= 8; ++a)
        cases.push_back({"rm --audience " + std::to_string(a), "rm", "rv20", a <= 2 ? "ra_144" : "ac3", 34, 26, 36});
    // Audiences 0 and 6 of rmsink, plus two mov cases, bring the list with the padded WMV below to
    // 5 + 9 + 4 + 1 = 19 cases.
    for (int i = 0; i < 2; ++i) {
        cases.push_back({"rmsink --audience " + std::to_string(i * 6), "rm", "rv20", i == 0 ? "ra_144" : "ac3", 34, 26, 36});
        cases.push_back({"mov", "mov", "h264", "aac", 34, 26, 34});
    }
    cases.push_back({"wmv", "wmv", "wmv2", "wmav2", 257, 257, 258});  // odd sizes are padded
    const uint32_t rates[] = {8000, 11025, 22050, 44100};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Rates cycle with the case index, so wmv profile 0 runs at 8000 Hz, profile 1 at 11025,
        // and so on.
        const uint32_t rate = rates[i % 4];
        SCOPED_TRACE(c.args + " at " + std::to_string(rate) + " Hz, " + std::to_string(c.w) + "x" + std::to_string(c.h));
        // A fresh Sources per case gives each case its own directory and frames of its own size.
        Sources s(c.w, c.h, rate);
        const std::string out = s.dir.file(std::string("out.") + c.ext);
        std::string err;
        ASSERT_EQ(s.run(c.args, out, &err), 0) << err;
        std::string decode;
        // ffmpeg decodes into a null output; at -v error it prints only errors, so empty output
        // means a clean decode.
        EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(out) + " -f null - 2>&1", &decode), 0);
        EXPECT_EQ(decode, "");
        // One look at the streams: "codec_type=...", "codec_name=...", "width=...", "duration=...".
        std::string probe;
        mediatest::Run("ffprobe -v error -show_entries stream=codec_type,codec_name,width,duration:format=duration "
                       "-of default=nw=1 " + mediatest::Quote(out) + " 2>&1", &probe);
        std::map<std::string, std::string> video, audio;
        std::string format;
        std::map<std::string, std::string> current;
        // Files the gathered keys under video or audio by codec_type; a later stream of the same
        // type replaces an earlier one.
        auto flush = [&] {
            if (current["codec_type"] == "video") video = current;
            if (current["codec_type"] == "audio") audio = current;
            current.clear();
        };
        for (size_t pos = 0; pos < probe.size();) {
            size_t end = probe.find('\n', pos);
            if (end == std::string::npos) end = probe.size();
            const std::string line = probe.substr(pos, end - pos);
            pos = end + 1;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            // A codec_name is taken as the start of a new stream, so reaching one while keys are
            // gathered closes the stream before it.
            if (key == "codec_name" && !current.empty()) flush();
            // A second "duration" is the format section's.
            if (key == "duration" && current.count("duration")) format = value;
            else current[key] = value;
        }
        // The last stream has no codec_name after it to close it.
        flush();
        EXPECT_EQ(video["codec_name"], c.video) << probe;
        EXPECT_EQ(audio["codec_name"], c.audio) << probe;
        // Compared as text, so the expected width goes through to_string.
        EXPECT_EQ(video["width"], std::to_string(c.codedW));
        // 6 / 10 = 0.6 s.
        const double expected = double(kCount) / kFps;
        // The video lasts as long as the frames, within one frame; the sound may carry the
        // sound encoder's start-up delay and last block besides (at most 0.15 s: wmav2 at 8 kHz).
        if (video["duration"] != "N/A") {
            EXPECT_NEAR(std::atof(video["duration"].c_str()), expected, 1.0 / kFps) << probe;
        }
        // The tolerance is 0.1 + 0.05 = 0.15 s, so the file must last between 0.45 and 0.75 s.
        EXPECT_NEAR(std::atof(format.c_str()), expected, 1.0 / kFps + 0.05) << probe;
        // atof gives 0 for an empty or N/A value, which skips the check.
        if (std::atof(audio["duration"].c_str()) > 0) {  // RealMedia sound streams carry none
            EXPECT_NEAR(std::atof(audio["duration"].c_str()), expected, 1.0 / kFps + 0.05) << probe;
        }
    }
}

// The device verb: the section's movie and its Exif thumbnail land beside each other, and
// a voice over the section's time limit is refused with the reason.
TEST(QvExportFormats, DeviceMovieWithThumbnail) {
    if (!mediatest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    // 40x30 frames, while the section asks for 80x60, so the width check shows the section's size
    // reached the movie.
    Sources s(40, 30, 8000);
    const std::string ini = s.dir.file("qvdevice.ini");
    const std::string text = "[Device_1]\nImageWidth=80\nImageHeight=60\n[Short]\nTimeLimit=0\n[Tiny]\nTimeLimit=1\n";
    ASSERT_TRUE(platform::io::WriteFileAtomically(ini, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    const std::string out = s.dir.file("MOV0001.MOV");
    std::string err;
    // With --thumbnail the picture is expected beside the movie under the same stem, MOV0001.jpg.
    ASSERT_EQ(s.run("device --thumbnail --ini " + mediatest::Quote(ini) + " --section Device_1", out, &err), 0) << err;
    std::string video;
    mediatest::Run("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,codec_tag_string,width -of csv=p=0 " +
                       mediatest::Quote(out),
                   &video);
    // csv=p=0 prints codec name, tag and width joined by commas.
    EXPECT_EQ(video, "mjpeg,jpeg,80\n");
    std::vector<uint8_t> thumb;
    ASSERT_TRUE(platform::io::ReadFileBytes(s.dir.file("MOV0001.jpg"), thumb));
    ASSERT_GT(thumb.size(), 10u);
    // Bytes 6 to 9 are read as the identifier of an APP1 segment that directly follows the JPEG
    // start marker (2 bytes marker, 2 bytes APP1 marker, 2 bytes length).
    EXPECT_EQ(std::string(thumb.begin() + 6, thumb.begin() + 10), "Exif");
    // The Exif block gives the thumbnail's own size.
    if (mediatest::HaveTool("identify")) {
        std::string size;
        // identify prints the two Exif dimension tags joined by an x.
        mediatest::Run("identify -format '%[EXIF:PixelXDimension]x%[EXIF:PixelYDimension]' " +
                           mediatest::Quote(s.dir.file("MOV0001.jpg")),
                       &size);
        EXPECT_EQ(size, "160x120");
    }
    // 0.6 s of voice against a limit of 1 s passes; the refusal needs a longer voice.
    Sources longer(40, 30, 8000);
    ASSERT_TRUE(platform::io::WriteFileAtomically(longer.dir.file("qvdevice.ini"),
                                                  {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    // 8000 samples * 2 bytes * 2 s = 32000 bytes of silence, twice the Tiny section's limit.
    std::vector<uint8_t> pcm(8000 * 2 * 2, 0);  // 2 s
    ASSERT_TRUE(platform::wave::WriteWavFile(longer.dir.file("voice.wav"), platform::wave::MakePcmFormat(8000, 16, 1), pcm));
    // Exit code 1 and the exact message, nothing more on stderr.
    EXPECT_EQ(longer.run("device --ini " + mediatest::Quote(longer.dir.file("qvdevice.ini")) + " --section Tiny",
                         longer.dir.file("X.MOV"), &err),
              1);
    EXPECT_EQ(err, "qvexport: the voice lasts 2 s, the device takes 1 s\n");
}

// A six-channel voice as sound editors write it (WAVE_FORMAT_EXTENSIBLE) goes into every
// movie that carries sound, down to RealMedia's smallest AC-3 audience (mixed to stereo there).
TEST(QvExportFormats, SixChannelVoices) {
    if (!mediatest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    Sources s(32, 24, 8000);
    // 8000 * 6 / 10 = 4800 sample frames.
    const uint32_t rate = 8000, frames = rate * kCount / kFps;
    std::vector<uint8_t> wav;
    auto u16 = [&](uint32_t v) { wav.push_back(uint8_t(v)), wav.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    // Six channels of 2 bytes make 12 bytes a frame, so data is 57600 bytes.
    const uint32_t data = frames * 12;
    // The RIFF size counts "WAVE" (4), the fmt header (8), its 40-byte body, the data header (8)
    // and the data.
    tag("RIFF"), u32(4 + 8 + 40 + 8 + data), tag("WAVE"), tag("fmt "), u32(40);
    // Format tag 0xFFFE, six channels, byte rate rate * 12, block align 12, 16 bits, an extension
    // of 22 bytes, 16 valid bits and a mask with the low six speaker bits set.
    u16(0xFFFE), u16(6), u32(rate), u32(rate * 12), u16(12), u16(16), u16(22), u16(16), u32(0x3F);
    const uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // The 16-byte subformat closes the fmt body: 16 basic bytes + 2 for the extension size + 22 of
    // extension = 40.
    wav.insert(wav.end(), pcmGuid, pcmGuid + 16);
    tag("data"), u32(data);
    // frames * 6 interleaved samples, each channel taking the next step of the same sine.
    for (uint32_t i = 0; i < frames * 6; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(std::sin(i * 0.01) * 8000)));
    ASSERT_TRUE(platform::io::WriteFileAtomically(s.dir.file("voice.wav"), wav));
    const std::string ini = s.dir.file("dev.ini");
    // The device section asks for two channels, so the six must be reduced there too.
    const std::string text = "[D]\nImageWidth=32\nImageHeight=24\nSoundChannels=2\n";
    ASSERT_TRUE(platform::io::WriteFileAtomically(ini, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    const std::vector<std::string> verbs = {"rm --audience 3", "rmsink --audience 3", "wmv", "mov", "avi",
                                            "device --ini " + mediatest::Quote(ini) + " --section D"};
    for (const std::string& args : verbs) {
        SCOPED_TRACE(args);
        // rfind("rm", 0) == 0 tests for a leading "rm", so rm and rmsink both write .rm; the
        // others take their first three letters (wmv, mov, avi, dev).
        const std::string out = s.dir.file("out." + std::string(args.rfind("rm", 0) == 0 ? "rm" : args.substr(0, 3)));
        std::string err;
        ASSERT_EQ(s.run(args, out, &err), 0) << err;
        std::string decode;
        EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(out) + " -f null - 2>&1", &decode), 0);
        EXPECT_EQ(decode, "");
        // A channel count for the first audio stream shows the movie carries sound.
        EXPECT_NE(mediatest::Probe(out, "a:0", "channels"), "") << out;
    }
}

// The device section's picture settings reach the movie: its size, its quality (a coarser
// quality gives a smaller movie) and its image sequence flag (every frame a key frame).
TEST(QvExportFormats, DeviceSectionSettingsAreApplied) {
    if (!mediatest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    // 64x48 frames; the Q sections ask for 48x32, which the width and height checks look for.
    Sources s(64, 48, 8000);
    const std::string ini = s.dir.file("dev.ini");
    // Q0 and Q5 differ only in quality; Gop and Seq differ only in the sequence flag.
    const std::string text =
        "[Q0]\nImageWidth=48\nImageHeight=32\nImageFrameRate=10\nImageQuality=0\n"
        "[Q5]\nImageWidth=48\nImageHeight=32\nImageFrameRate=10\nImageQuality=5\n"
        "[Gop]\nImageCodec=mp4v\nImageFrameRate=10\n"
        "[Seq]\nImageCodec=mp4v\nImageFrameRate=10\nImageSequence=1\n";
    ASSERT_TRUE(platform::io::WriteFileAtomically(ini, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    std::map<std::string, uint64_t> size;
    std::map<std::string, std::string> keys;
    for (const char* section : {"Q0", "Q5", "Gop", "Seq"}) {
        SCOPED_TRACE(section);
        const std::string out = s.dir.file(std::string(section) + ".mov");
        std::string err;
        ASSERT_EQ(s.run("device --ini " + mediatest::Quote(ini) + " --section " + section, out, &err), 0) << err;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::io::ReadFileBytes(out, bytes));
        // The file size stands for the picture quality in the comparison below.
        size[section] = bytes.size();
        // grep -c counts packets whose flags carry K, the key frames, and prints the count with a
        // newline.
        mediatest::Run("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
                           mediatest::Quote(out) + " | grep -c K",
                       &keys[section]);
    }
    EXPECT_EQ(mediatest::Probe(s.dir.file("Q0.mov"), "v:0", "width"), "48");
    EXPECT_EQ(mediatest::Probe(s.dir.file("Q0.mov"), "v:0", "height"), "32");
    // The same frames at quality 0 must make a smaller file than at 5.
    EXPECT_LT(size["Q0"], size["Q5"]);
    // With the sequence flag each of the six frames is a key frame.
    EXPECT_EQ(keys["Seq"], std::to_string(kCount) + "\n");
    // Six frames fall inside one fifteen-frame group, so only the first is a key frame.
    EXPECT_EQ(keys["Gop"], "1\n");  // the template's key frame every 15 frames
}
