// Lip sync of every movie qvexport makes: with frames made at 10, 15, 25 and 30 frames per
// second for a one-second voice, the picture of every exporter, every WMV profile (also one
// with its own frame rate), every RealMedia audience and every device section lasts as
// long as the voice, within one frame of the movie, and ffmpeg decodes it without an error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/BmpImage.h"
#include "platform/media/tests/MediaTestSupport.h"
#include "platform/wave/WavFile.h"

namespace {

// One second of voice is exactly kVoiceRate samples, so every movie's picture is checked against
// an end of 1.0 s.
constexpr uint32_t kVoiceRate = 16000;

// One row of the suite: the words after the qvexport path, the output's extension, and an optional
// profile text.
struct Case {
    const char* args;     // the verb and its options
    const char* ext;
    const char* profile;  // an own WMV profile put in place of the installed one, or null
};

// One second of voice and `fps` small frames for it.
struct Sources {
    platform::io::PrivateTempDir dir;
    // Writes `fps` frames f0000.bmp onward, and run() passes `fps` as both --fps and --count, so
    // the frames always span one second; at 25 fps that is 25 frames of 0.04 s each. Passing the
    // index as the pattern makes each frame differ from its neighbours.
    explicit Sources(int fps, const char* profile) {
        EXPECT_TRUE(dir.Create("qv-qvexport-sync-"));
        for (int i = 0; i < fps; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%04d.bmp", i);
            EXPECT_TRUE(platform::io::WriteFileAtomically(dir.file(name),
                                                          platform::media::EncodeBmp24(mediatest::Pattern(32, 24, i))));
        }
        // Builds 16-bit mono PCM, low byte first: a 300 Hz sine with amplitude 12000, well inside
        // the int16 range, two bytes per sample, 32000 bytes in all.
        std::vector<uint8_t> pcm;
        for (uint32_t s = 0; s < kVoiceRate; ++s) {
            auto v = static_cast<int16_t>(std::sin(s * 2 * M_PI * 300.0 / kVoiceRate) * 12000);
            pcm.push_back(static_cast<uint8_t>(v & 0xFF));
            pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        EXPECT_TRUE(platform::wave::WriteWavFile(dir.file("voice.wav"), platform::wave::MakePcmFormat(kVoiceRate, 16, 1), pcm));
        // The profile goes under the folder that run() later passes as XDG_DATA_HOME, so the
        // export finds it there in place of the installed one.
        if (profile) {
            // The own profile of index 0 is already in the user's folder, so it is kept.
            const std::string folder = dir.file("xdg") + "/talkinghead/WMEncoder/Profiles";
            EXPECT_EQ(mediatest::Run("mkdir -p " + mediatest::Quote(folder)), 0);
            EXPECT_TRUE(platform::io::WriteFileAtomically(
                folder + "/parlamo28.prx", {reinterpret_cast<const uint8_t*>(profile), std::strlen(profile)}));
        }
    }
    // The variables are set for this one command only, pointing the registry and data folders into
    // the private folder. The status is the exit code, or -1 when the process did not exit
    // normally; stderr goes to a file and is read back into `err`.
    int run(const std::string& args, int fps, const std::string& output, std::string* err) const {
        const std::string errFile = dir.file("stderr");
        const std::string cmd = "QV_REGISTRY_DIR=" + mediatest::Quote(dir.path()) +
                                " XDG_DATA_HOME=" + mediatest::Quote(dir.file("xdg")) + " " +
                                mediatest::Quote(QVEXPORT_PATH) + " " + args + " --frames " +
                                mediatest::Quote(dir.file("f")) + " --wav " + mediatest::Quote(dir.file("voice.wav")) +
                                " --fps " + std::to_string(fps) + " --count " + std::to_string(fps) + " " +
                                mediatest::Quote(output) + " 2>" + mediatest::Quote(errFile);
        const int raw = std::system(cmd.c_str());
        std::vector<uint8_t> b;
        platform::io::ReadFileBytes(errFile, b);
        *err = std::string(b.begin(), b.end());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

// The end of the picture in seconds (the last video packet's time plus its length) and
// the movie's frame rate.
void PictureOf(const std::string& movie, double& end, double& rate) {
    // Both frame rates are printed one per line, values only; the second line's rate is used when
    // it is positive, otherwise the first.
    std::string text;
    mediatest::Run("ffprobe -v error -select_streams v:0 -show_entries stream=avg_frame_rate,r_frame_rate -of "
                   "default=nw=1:nk=1 " + mediatest::Quote(movie),
                   &text);
    // Parses "num/den": "30000/1001" gives 29.97 (atof stops at the slash), a value without a
    // slash is divided by 1, and "0/0" gives 0 so that the other rate is taken.
    auto ratio = [](const std::string& r) {
        const size_t slash = r.find('/');
        const double d = slash == std::string::npos ? 1 : std::atof(r.c_str() + slash + 1);
        return d > 0 ? std::atof(r.c_str()) / d : 0.0;
    };
    std::istringstream lines(text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    rate = ratio(second) > 0 ? ratio(second) : ratio(first);
    std::string list;
    mediatest::Run("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,duration_time -of csv=p=0 " +
                       mediatest::Quote(movie),
                   &list);
    // The end is the largest pts plus duration over all packets, so the order of packets in the
    // file does not matter. A line "0.960000,0.040000" gives 1.0.
    end = 0;
    std::istringstream packets(list);
    for (std::string line; std::getline(packets, line);) {
        const size_t comma = line.find(',');
        const double pts = std::atof(line.c_str());
        double duration = comma == std::string::npos ? 0 : std::atof(line.c_str() + comma + 1);
        // A packet without a positive duration counts as one frame at the movie's rate, for
        // example 1/25 = 0.04 s.
        if (duration <= 0 && rate > 0) duration = 1.0 / rate;
        end = std::max(end, pts + duration);
    }
}

// Each Case is run at four source frame rates inside one test.
class QvExportSync : public ::testing::TestWithParam<Case> {};

TEST_P(QvExportSync, PictureLastsAsLongAsTheVoiceAtEveryFrameRate) {
    if (!mediatest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    const Case& c = GetParam();
    // The device verbs need the device ini from the source tree; QV_SOURCE_DIR names that tree,
    // and otherwise a path relative to the working folder is used.
    const std::string source = std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : "../../..";
    std::string args = c.args;
    // "@INI" is four characters long, and it is replaced by the quoted path of the ini.
    const size_t at = args.find("@INI");
    if (at != std::string::npos) args.replace(at, 4, mediatest::Quote(source + "/data/device/qvdevice.ini"));
    for (int fps : {10, 15, 25, 30}) {
        SCOPED_TRACE(std::string(c.args) + " with frames at " + std::to_string(fps) + " fps");
        Sources s(fps, c.profile);
        const std::string out = s.dir.file(std::string("out.") + c.ext);
        std::string err;
        ASSERT_EQ(s.run(args, fps, out, &err), 0) << err;
        std::string decode;
        // With -v error and a null output, ffmpeg prints only errors, and 2>&1 captures them; any
        // text at all means a decode error.
        EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(out) + " -f null - 2>&1", &decode), 0);
        EXPECT_EQ(decode, "");
        double end = 0, rate = 0;
        PictureOf(out, end, rate);
        // The tolerance below is one frame at the movie's own rate, so a zero rate must stop the
        // case first. A profile with frame_rate=12 allows 1/12 ≈ 0.083 s, even when the frames
        // were made at 30 fps.
        ASSERT_GT(rate, 0);
        // The voice lasts exactly one second.
        EXPECT_NEAR(end, 1.0, 1.0 / rate) << "movie at " << rate << " fps";
    }
}

// Used with --profile 0, these give the movie a frame rate of its own (10 or 12) that differs from
// most of the source rates.
const char kTenFrameProfile[] =
    "QVPRX 1\nname=Parlamo for Web servers (28.8 Kbps)\nvideo_bitrate=22000\naudio_bitrate=24000\nframe_rate=10\n";
const char kTwelveFrameProfile[] =
    "QVPRX 1\nname=Parlamo for Web servers (28.8 Kbps)\nvideo_bitrate=22000\naudio_bitrate=24000\nframe_rate=12\n";

// Each exporter verb, each WMV profile and RealMedia audience, both own-rate profiles and three
// device sections.
INSTANTIATE_TEST_SUITE_P(
    Exporters, QvExportSync,
    ::testing::Values(Case{"avi", "avi", nullptr}, Case{"avi --codec mjpeg", "avi", nullptr},
                      Case{"wmv --profile 0", "wmv", nullptr}, Case{"wmv --profile 1", "wmv", nullptr},
                      Case{"wmv --profile 2", "wmv", nullptr}, Case{"wmv --profile 3", "wmv", nullptr},
                      Case{"wmv --profile 4", "wmv", nullptr}, Case{"wmv --profile 0", "wmv", kTenFrameProfile},
                      Case{"wmv --profile 0", "wmv", kTwelveFrameProfile}, Case{"mov", "mov", nullptr},
                      Case{"rm --audience 0", "rm", nullptr}, Case{"rm --audience 1", "rm", nullptr},
                      Case{"rm --audience 2", "rm", nullptr}, Case{"rm --audience 3", "rm", nullptr},
                      Case{"rm --audience 4", "rm", nullptr}, Case{"rm --audience 5", "rm", nullptr},
                      Case{"rm --audience 6", "rm", nullptr}, Case{"rm --audience 7", "rm", nullptr},
                      Case{"rm --audience 8", "rm", nullptr}, Case{"rmsink --audience 0", "rm", nullptr},
                      Case{"rmsink --audience 8", "rm", nullptr},
                      Case{"device --ini @INI --section Device_1", "mov", nullptr},
                      Case{"device --ini @INI --section Device_2", "mov", nullptr},
                      Case{"device --ini @INI --section Device_3", "mov", nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // The index prefix keeps names unique, since "wmv --profile 0" appears three times.
        // Characters that are not alphanumeric become '_', so "wmv --profile 1" at index 4 becomes
        // "4_wmv___profile_1". Copying stops at '@', so no ini path enters the name.
        std::string name = std::to_string(info.index) + "_";
        for (const char* p = info.param.args; *p && *p != '@'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        if (info.param.profile) name += "_own_rate";
        return name;
    });

}  // namespace
