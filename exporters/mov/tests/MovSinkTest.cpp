// The MOV exporter: AVI conversion and the device movie with its settings, time limit,
// card space and Exif thumbnail.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>

extern "C" {
#include <libexif/exif-data.h>
}

#include "exporters/avi/tests/AviSinkTestSupport.h"
#include "exporters/mov/MovSink.h"
#include "exporters/mov/qvqtutil/QtSequenceCompressionInfo.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"

using namespace avitest;

namespace {

// The device section, the frames and a WAV of the given length in a private folder.
struct Device {
    // The material from MakeMaterial, plus the device profile, a card folder that plays the memory
    // card, and a working folder.
    Material m;
    std::string ini, card, work;
    Device(const std::string& section, double seconds, int frames = 3) {
        MakeMaterial(m, frames, 40, 30, 15, 100);
        // The sound is 8000 samples a second of 8-bit mono, so 0.4 seconds is 3200 bytes. Each
        // sample is 128 + (i % 16) * 4, a ramp from 128 to 188 that repeats every 16 samples.
        std::vector<uint8_t> pcm(static_cast<size_t>(8000 * seconds), 0x80);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(128 + (i % 16) * 4);
        EXPECT_TRUE(platform::wave::WriteWavFile(m.wav, platform::wave::MakePcmFormat(8000, 8, 1), pcm));
        // The section text is the whole profile file, so each test's section is the only one in
        // it.
        ini = m.file("qvdevice.ini");
        EXPECT_TRUE(platform::io::WriteFileAtomically(ini, std::vector<uint8_t>(section.begin(), section.end())));
        card = m.file("card");
        work = m.file("work/");
        ::mkdir(card.c_str(), 0700);
        ::mkdir(work.c_str(), 0700);
    }
    // Each run uses a fresh exporter that deletes its sources. The error text is copied out before
    // the exporter is destroyed.
    int run(Recorder& progress, const char* section, int thumbnail, const std::string& output, std::string* error = nullptr) {
        CMovSink sink;
        sink.SetMediaInfo(&m.info);
        sink.SetupWorkingDirectory(work.c_str(), 1);
        sink.RegistProgress(&progress);
        int r = sink.ExportDevice(nullptr, output.c_str(), ini.c_str(), section, thumbnail);
        if (error) *error = sink.ErrorText();
        return r;
    }
    // Lists every entry except . and .., and the tests expect none: an export must leave its
    // working folder empty whether it succeeds or fails.
    std::vector<std::string> workFiles() const {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(work.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }
};

// Answers -1 when the file is missing, which the tests use to check whether a movie was written.
int64_t sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Collects the codes of recorded events that start with 'E', so "E12" gives 12.
std::vector<int> errorsOf(const Recorder& r) {
    std::vector<int> e;
    for (const auto& s : r.events)
        if (s[0] == 'E') e.push_back(std::stoi(s.substr(1)));
    return e;
}

// For as long as it lives, every free-space query answers a fixed number of bytes; it clears the
// query when destroyed.
struct FreeSpace {
    explicit FreeSpace(int64_t bytes) {
        CMovSink::SetFreeSpaceQuery([bytes](const std::string&) { return bytes; });
    }
    ~FreeSpace() { CMovSink::SetFreeSpaceQuery(nullptr); }
};

}  // namespace

TEST(MovSink, FourCharacterCodes) {
    // Each character fills one byte, the first in the highest: "jpeg" is 6A 70 65 67, and "ab"
    // pads its two missing bytes with 0.
    EXPECT_EQ(FourCharCode("jpeg"), 0x6A706567);
    EXPECT_EQ(FourCharCode("raw "), 0x72617720);
    EXPECT_EQ(FourCharCode("ab"), 0x61620000);
    // 0xFF read as a signed byte is -1, which fills all 32 bits. The three padding steps then
    // shift it to 0xFF000000.
    EXPECT_EQ(FourCharCode("\xff"), static_cast<int32_t>(0xFFFFFFFFu << 24));  // a signed byte
}

TEST(MovSink, EmptySectionGivesTheDefaultDeviceMovie) {
    if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    // With an empty section, every setting comes from the exporter's defaults, which this test
    // pins down. The material is 6 frames with 0.4 seconds of sound.
    Device d("[Cam]\n", 0.4, 6);
    Recorder progress;
    const std::string out = d.card + "/MOV0001.MOV";
    std::string error;
    ASSERT_EQ(d.run(progress, "Cam", 0, out, &error), 1) << error;
    // There is no S402 event without a thumbnail.
    EXPECT_EQ(progress.without('P'), (std::vector<std::string>{"S400", "S401", "S403"}));
    EXPECT_EQ(mediatest::Probe(out, "v:0", "codec_name"), "mjpeg");
    EXPECT_EQ(mediatest::Probe(out, "v:0", "codec_tag_string"), "jpeg");
    EXPECT_EQ(mediatest::Probe(out, "v:0", "width"), "160");
    EXPECT_EQ(mediatest::Probe(out, "v:0", "height"), "120");
    EXPECT_EQ(mediatest::Probe(out, "v:0", "r_frame_rate"), "15/1");
    EXPECT_EQ(mediatest::Probe(out, "a:0", "codec_name"), "pcm_u8");
    EXPECT_EQ(mediatest::Probe(out, "a:0", "codec_tag_string"), "raw ");
    EXPECT_EQ(mediatest::Probe(out, "a:0", "sample_rate"), "8000");
    EXPECT_EQ(mediatest::Probe(out, "a:0", "channels"), "1");  // the WAV's channels
    std::string errs;
    // Decoding the whole movie with ffmpeg must print nothing.
    EXPECT_EQ(avitest::Run("ffmpeg -v error -i " + Quote(out) + " -f null - 2>&1", &errs), 0);
    EXPECT_EQ(errs, "");
    EXPECT_TRUE(d.workFiles().empty());
}

TEST(MovSink, TimeLimitCodesAndCardSpace) {
    struct Case {
        const char* name;
        std::string section;
        double seconds;
        int64_t freeBytes;  // -1: the movie's own size, -2: one byte less, else this
        int thumbnail;
        int result;
        std::vector<int> errors;
    };
    const Case cases[] = {
        {"30.0 s in 30", "[D]\nTimeLimit=30\n", 30.0, 1 << 30, 0, 1, {}},
        {"30.2 s in 30", "[D]\nTimeLimit=30\n", 30.2, 1 << 30, 0, 0, {2}},
        {"unknown image code", "[D]\nImageCodec=abcd\n", 0.5, 1 << 30, 0, 0, {7}},
        {"unknown sound code", "[D]\nSoundCodec=xyz1\n", 0.5, 1 << 30, 0, 0, {7}},
        {"free space unreadable", "[D]\n", 0.5, -3, 0, 0, {7}},
        {"exactly enough", "[D]\n", 0.5, -1, 0, 1, {}},
        {"one byte short", "[D]\n", 0.5, -2, 0, 0, {12}},
        {"exactly enough with Exif", "[D]\n", 0.5, -1, 1, 1, {}},
        {"one byte short with Exif", "[D]\n", 0.5, -2, 1, 0, {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(c.section, c.seconds);
        const std::string out = d.card + "/IMGA0003.mov";
        int64_t need = 0;
        // The -1 and -2 cases first export with 1 GiB free to learn exactly how many bytes the
        // card needs: the movie, plus the thumbnail when one is made. Both are then removed so the
        // measured run starts on an empty card.
        if (c.freeBytes == -1 || c.freeBytes == -2) {
            // Measure what the card must hold with a first export.
            FreeSpace room(1 << 30);
            Recorder first;
            ASSERT_EQ(d.run(first, "D", c.thumbnail, out), 1);
            need = sizeOf(out) + (c.thumbnail ? sizeOf(d.card + "/IMGA0003.jpg") : 0);
            ::unlink(out.c_str());
            ::unlink((d.card + "/IMGA0003.jpg").c_str());
        }
        // Example: a need of 5000 bytes gives 5000 for -1 and 4999 for -2, and -3 makes the query
        // answer -1, the unreadable case. The measuring FreeSpace is already destroyed, so this is
        // the only query in force.
        FreeSpace space(c.freeBytes == -1 ? need : c.freeBytes == -2 ? need - 1 : c.freeBytes == -3 ? -1 : c.freeBytes);
        Recorder progress;
        std::string error;
        EXPECT_EQ(d.run(progress, "D", c.thumbnail, out, &error), c.result) << error;
        EXPECT_EQ(errorsOf(progress), c.errors);
        // The movie exists exactly when the export succeeded.
        EXPECT_EQ(sizeOf(out) >= 0, c.result == 1);
        EXPECT_TRUE(d.workFiles().empty());
    }
}

TEST(MovSink, ThumbnailCarriesAnExifBlockBesideTheMovie) {
    // A ThumbQuality of 120 and the .jpeg extension do not stop the export.
    Device d("[D]\nThumbWidth=80\nThumbHeight=60\nThumbQuality=120\nThumbExt=.jpeg\n", 0.5);
    const std::string out = d.card + "/MOV0001.MOV";
    Recorder progress;
    std::string error;
    ASSERT_EQ(d.run(progress, "D", 1, out, &error), 1) << error;
    EXPECT_EQ(progress.without('P'), (std::vector<std::string>{"S400", "S401", "S402", "S403"}));
    const std::string thumb = d.card + "/MOV0001.jpeg";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(thumb, bytes));
    ASSERT_GT(bytes.size(), 12u);
    // After the start marker come APP1 (FF E1), its two length bytes, and "Exif" at bytes 6 to 9,
    // the layout ParseJpgToExif writes.
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xE1);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "Exif");
    ExifData* exif = exif_data_new_from_file(thumb.c_str());
    ASSERT_NE(exif, nullptr);
    EXPECT_NE(exif_data_get_entry(exif, EXIF_TAG_EXIF_VERSION), nullptr);
    exif_data_unref(exif);
    if (HaveTool("ffprobe")) {
        EXPECT_EQ(mediatest::Probe(thumb, "v:0", "width"), "80");
    }
    EXPECT_TRUE(d.workFiles().empty());
}

// A thumbnail that cannot be written under its name is refused before the movie replaces
// the earlier one: the card is left as it was.
TEST(MovSink, AThumbnailThatCannotBeWrittenIsRefusedBeforeTheMovie) {
    struct Case {
        const char* name;
        std::string ext;
        std::function<std::string(Device&)> output;  // made in the card (with its earlier movie)
        const char* expect;
    };
    // In the first case the movie name is 251 + 4 = 255 bytes, but its .jpeg thumbnail name is
    // 256. In the second and third the thumbnail name equals the movie or the WAV, and in the last
    // a folder already holds that name.
    const Case cases[] = {
        {"a name one byte longer than the folder takes", ".jpeg",
         [](Device& d) { return d.card + "/" + std::string(251, 'M') + ".mov"; }, "the name is 256 bytes long"},
        {"the thumbnail is the movie", ".jpg", [](Device& d) { return d.card + "/MOV0001.jpg"; }, "the movie itself"},
        {"the thumbnail is the WAV", ".wav",
         [](Device& d) { return d.m.wav.substr(0, d.m.wav.size() - 4) + ".mov"; }, "is the WAV input"},
        {"a folder in the way", ".jpg",
         [](Device& d) {
             ::mkdir((d.card + "/MOV0002.jpg").c_str(), 0700);
             return d.card + "/MOV0002.mov";
         },
         "a folder of that name is in the way of the thumbnail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d("[D]\nThumbExt=" + c.ext + "\n", 0.5);
        const std::string out = c.output(d);
        // An earlier file stands at the movie's name so the test can check that a refusal leaves
        // it untouched.
        const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
        ASSERT_TRUE(platform::io::WriteFileAtomically(out, earlier));
        std::vector<uint8_t> wav;
        ASSERT_TRUE(platform::io::ReadFileBytes(d.m.wav, wav));
        Recorder progress;
        std::string error;
        EXPECT_EQ(d.run(progress, "D", 1, out, &error), 0);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        // Every refusal reports error 2 and leaves both the earlier movie and the WAV as they
        // were.
        EXPECT_EQ(errorsOf(progress), std::vector<int>{2});
        std::vector<uint8_t> now;
        EXPECT_TRUE(platform::io::ReadFileBytes(out, now));
        EXPECT_EQ(now, earlier) << "the earlier movie stays";
        EXPECT_TRUE(platform::io::ReadFileBytes(d.m.wav, now));
        EXPECT_EQ(now, wav);
        EXPECT_TRUE(d.workFiles().empty());
    }
}

TEST(MovSink, ExportConvertsTheTemporaryAvi) {
    if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    Material m;
    MakeMaterial(m, 10, 33, 21, 10, 1000);
    Recorder progress;
    CMovSink sink;
    sink.SetMediaInfo(&m.info);
    // deleteSources is 0 here, unlike the device runs.
    sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 0);
    sink.RegistProgress(&progress);
    const std::string out = m.file("out.mov");
    ASSERT_EQ(sink.Export(nullptr, out.c_str()), 1) << sink.ErrorText();
    EXPECT_EQ(progress.without('P'), (std::vector<std::string>{"S100", "S102", "S101", "S401"}));
    auto p = progress.progress();
    // Percentages must not go down up to the first report of 60; when no 60 is reported, the whole
    // list is checked.
    EXPECT_TRUE(std::is_sorted(p.begin(), p.begin() + static_cast<long>(std::find(p.begin(), p.end(), 60) - p.begin())));
    EXPECT_EQ(mediatest::Probe(out, "v:0", "codec_name"), CMovSink::CheckMovLayer() ? "h264" : "mpeg4");
    EXPECT_EQ(mediatest::Probe(out, "a:0", "codec_name"), "aac");
    EXPECT_EQ(mediatest::Probe(out, "v:0", "width"), "34");
    // The intermediate AVI is gone once the conversion is done.
    EXPECT_FALSE(Exists(m.file(CMovSink::kTempName)));
    EXPECT_EQ(CMovSink::CheckMovLayer(), 1);
}
