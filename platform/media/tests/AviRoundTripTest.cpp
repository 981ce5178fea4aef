/*
 * Writes AVI files with AviWriter and checks them with AviReader and, where installed, ffprobe and
 * ffmpeg. Frames and audio must read back byte for byte, and OpenDML parts must appear past a
 * lowered size limit. Bad setups must be refused, a new file must never replace an existing file
 * or link, and frames copied from file descriptors must match frames written from memory. The
 * fixture makes a private temporary folder for each test and sets the part limit back afterwards.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "MediaTestSupport.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"

using namespace platform::media;

namespace {

// Holds what WriteMovie put in, to compare with what comes back.
struct Written {
    std::vector<Dib24> frames;
    std::vector<std::vector<uint8_t>> audio;
};

AviVideoSetup DibSetup(int32_t w, int32_t h, uint32_t fps) {
    AviVideoSetup v;
    v.width = w;
    v.height = h;
    v.rate = fps;
    v.handler = FourCC("DIB ");
    // imageSize is the padded DIB size: each row rounded by DibStride, times the height; for 7x5
    // that is 24 * 5 = 120 bytes.
    v.imageSize = static_cast<uint32_t>(DibStride(uint64_t(w), 24) * uint64_t(h));
    return v;
}

// Frames with 1/fps seconds of 8 kHz mono audio after each.
Written WriteMovie(const std::string& path, int32_t w, int32_t h, int frames, uint32_t fps) {
    Written out;
    AviWriter writer;
    WAVEFORMATEX pcm = platform::wave::MakePcmFormat(8000, 16, 1);
    std::string error;
    EXPECT_TRUE(writer.Open(path, DibSetup(w, h, fps), &pcm, &error)) << error;
    for (int i = 0; i < frames; ++i) {
        out.frames.push_back(mediatest::Pattern(w, h, i));
        EXPECT_TRUE(writer.WriteVideo(out.frames.back().bits, true));
        // Holds 8000 / fps samples of 16-bit mono at 2 bytes each: 800 samples (1600 bytes) at 10
        // fps, and 666 samples (1332 bytes) at 12 fps, where the division rounds down.
        std::vector<uint8_t> a(8000 / fps * 2);
        // Each frame's audio is offset by i, so swapped or repeated chunks would not compare
        // equal.
        for (size_t k = 0; k < a.size(); ++k) a[k] = static_cast<uint8_t>(k * 3 + i);
        EXPECT_TRUE(writer.WriteAudio(a));
        out.audio.push_back(std::move(a));
    }
    EXPECT_TRUE(writer.Close(&error)) << error;
    return out;
}

class AviRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Create("qvavi")); }
    // Sets the part limit back to 0 after each test, so a test that lowered it does not affect the
    // next, even when it failed.
    void TearDown() override { SetAviRiffLimitForTesting(0); }
    platform::io::PrivateTempDir dir;
};

}  // namespace

TEST_F(AviRoundTrip, ReaderGivesBackWhatTheWriterWrote) {
    std::string path = dir.file("a.avi");
    Written w = WriteMovie(path, 7, 5, 4, 10);
    AviReader r;
    std::string error;
    ASSERT_TRUE(r.Open(path, &error)) << error;
    EXPECT_FALSE(r.Truncated());
    // A file this small fits in a single RIFF part.
    EXPECT_EQ(r.RiffParts(), 1u);
    EXPECT_EQ(r.Main().totalFrames, 4u);
    EXPECT_EQ(r.Main().width, 7);
    ASSERT_EQ(r.Streams().size(), 2u);
    const auto& v = r.Streams()[0];
    const auto& a = r.Streams()[1];
    EXPECT_EQ(v.type, FourCC("vids"));
    EXPECT_EQ(v.handler, FourCC("DIB "));
    EXPECT_EQ(v.rate, 10u);
    EXPECT_EQ(v.length, 4u);
    ASSERT_TRUE(v.hasBitmap);
    EXPECT_EQ(v.bitmap.biWidth, 7);
    EXPECT_EQ(v.bitmap.biHeight, 5);
    EXPECT_EQ(v.bitmap.biBitCount, 24);
    // 7 pixels * 3 = 21 bytes per row, padded to 24, times 5 rows.
    EXPECT_EQ(v.bitmap.biSizeImage, 24u * 5);
    EXPECT_EQ(a.type, FourCC("auds"));
    ASSERT_TRUE(a.hasWave);
    EXPECT_EQ(a.wave.nSamplesPerSec, 8000u);
    // The audio length counts samples: 4 chunks of 800.
    EXPECT_EQ(a.length, 4u * 800);
    ASSERT_EQ(v.chunks.size(), 4u);
    ASSERT_EQ(a.chunks.size(), 4u);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(r.ReadChunk(0, i, bytes));
        EXPECT_EQ(bytes, w.frames[i].bits) << i;
        EXPECT_TRUE(v.chunks[i].keyFrame);
        ASSERT_TRUE(r.ReadChunk(1, i, bytes));
        EXPECT_EQ(bytes, w.audio[i]) << i;
    }
    // Chunk 4 and stream 2 do not exist, so both reads fail rather than return data.
    EXPECT_FALSE(r.ReadChunk(0, 4, bytes));
    EXPECT_FALSE(r.ReadChunk(2, 0, bytes));
}

TEST_F(AviRoundTrip, FfmpegReadsOurFile) {
    if (!mediatest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    std::string path = dir.file("b.avi");
    Written w = WriteMovie(path, 33, 17, 6, 12);  // odd width: padded DIB rows
    EXPECT_EQ(mediatest::Probe(path, "v:0", "codec_name"), "rawvideo");
    EXPECT_EQ(mediatest::Probe(path, "v:0", "nb_read_frames", true), "6");
    EXPECT_EQ(mediatest::Probe(path, "a:0", "codec_name"), "pcm_s16le");
    std::string errors;
    // ffmpeg decoding everything to the null muxer must succeed and print nothing on stderr.
    EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(path) + " -f null - 2>&1", &errors), 0);
    EXPECT_EQ(errors, "");
    std::string raw;
    // bgr24 raw output from ffmpeg is top-down, so each written frame is turned into top-down rows
    // by TopDownRows before comparing.
    mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(path) + " -frames:v 6 -f rawvideo -pix_fmt bgr24 -", &raw);
    std::vector<uint8_t> want;
    for (const auto& f : w.frames) {
        auto rows = mediatest::TopDownRows(f);
        want.insert(want.end(), rows.begin(), rows.end());
    }
    EXPECT_TRUE(std::vector<uint8_t>(raw.begin(), raw.end()) == want);
}

// Past the part limit the file goes on in AVIX parts; both readers see every frame.
TEST_F(AviRoundTrip, OpenDmlPartsPastTheLimit) {
    // With a 64 KiB limit, 60 frames of 64 * 48 * 3 = 9216 bytes plus 60 audio chunks of 640 bytes
    // (about 591 KB in all) must spread over several parts.
    SetAviRiffLimitForTesting(64 * 1024);
    std::string path = dir.file("odml.avi");
    AviWriter writer;
    WAVEFORMATEX pcm = platform::wave::MakePcmFormat(8000, 16, 1);
    ASSERT_TRUE(writer.Open(path, DibSetup(64, 48, 25), &pcm));
    std::vector<Dib24> frames;
    for (int i = 0; i < 60; ++i) {
        frames.push_back(mediatest::Pattern(64, 48, i));
        ASSERT_TRUE(writer.WriteVideo(frames.back().bits, true));
        // 640 bytes are 320 samples of 16-bit mono, 1/25 s at 8000 Hz; 60 chunks give the 19200
        // samples that ffprobe must report.
        ASSERT_TRUE(writer.WriteAudio(std::vector<uint8_t>(640, static_cast<uint8_t>(i))));
    }
    ASSERT_TRUE(writer.Close());
    EXPECT_GE(writer.RiffParts(), 3u);
    AviReader r;
    ASSERT_TRUE(r.Open(path));
    EXPECT_EQ(r.RiffParts(), writer.RiffParts());
    EXPECT_LT(r.Main().totalFrames, 60u);  // the first part only, as AVI 1.0 readers expect
    // The reader still finds all 60 frames across the parts, and the stream length covers them
    // all.
    ASSERT_EQ(r.Streams()[0].chunks.size(), 60u);
    EXPECT_EQ(r.Streams()[0].length, 60u);
    EXPECT_EQ(r.Streams()[1].chunks.size(), 60u);
    std::vector<uint8_t> bytes;
    // Reads every seventh frame, a spread that reaches into the later parts.
    for (size_t i = 0; i < 60; i += 7) {
        ASSERT_TRUE(r.ReadChunk(0, i, bytes));
        EXPECT_EQ(bytes, frames[i].bits) << i;
    }
    if (mediatest::HaveTool("ffprobe")) {
        EXPECT_EQ(mediatest::Probe(path, "v:0", "nb_read_frames", true), "60");
        EXPECT_EQ(mediatest::Probe(path, "a:0", "nb_frames"), "19200");  // samples
        std::string errors;
        EXPECT_EQ(mediatest::Run("ffmpeg -v error -i " + mediatest::Quote(path) + " -f null - 2>&1", &errors), 0);
        EXPECT_EQ(errors, "");
    }
}

TEST_F(AviRoundTrip, WriterRefusesBadInputAndAbortRemovesTheFile) {
    AviWriter w;
    std::string error;
    // The parent folder does not exist, so creating the file fails with "cannot create".
    EXPECT_FALSE(w.Open(dir.file("no/such/folder/x.avi"), DibSetup(8, 8, 10), nullptr, &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
    // Zero width, zero rate and an empty wave format are each refused.
    EXPECT_FALSE(w.Open(dir.file("x.avi"), DibSetup(0, 8, 10), nullptr));
    EXPECT_FALSE(w.Open(dir.file("x.avi"), DibSetup(8, 8, 0), nullptr));
    WAVEFORMATEX bad{};
    EXPECT_FALSE(w.Open(dir.file("x.avi"), DibSetup(8, 8, 10), &bad));

    ASSERT_TRUE(w.Open(dir.file("x.avi"), DibSetup(8, 8, 10), nullptr));
    // The movie was opened without audio, so an audio write fails.
    EXPECT_FALSE(w.WriteAudio(std::vector<uint8_t>(4)));  // no audio stream
    // 192 bytes are 8 rows of 24 (8 pixels * 3).
    EXPECT_TRUE(w.WriteVideo(std::vector<uint8_t>(192), true));
    // Abort closes the writer without keeping anything, so no file remains at the name.
    w.Abort();
    EXPECT_FALSE(w.IsOpen());
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(platform::io::ReadFileBytes(dir.file("x.avi"), bytes));

    WAVEFORMATEX stereo = platform::wave::MakePcmFormat(8000, 16, 2);
    ASSERT_TRUE(w.Open(dir.file("y.avi"), DibSetup(8, 8, 10), &stereo));
    // Stereo 16-bit blocks are 4 bytes, so 6 bytes are refused, yet the writer still closes
    // normally.
    EXPECT_FALSE(w.WriteAudio(std::vector<uint8_t>(6)));  // not whole 4-byte blocks
    EXPECT_TRUE(w.Close());
}

// A temporary movie is made only as a new file: an existing file or a planted link at its
// name is refused and left exactly as it was, also by the writer's clean-up.
TEST_F(AviRoundTrip, NewFileRefusesExistingFilesAndLinks) {
    std::string precious = dir.file("precious.txt");
    ASSERT_TRUE(platform::io::WriteFileAtomically(precious, std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // A link to an existing file and a dangling link both sit where OpenNew would create its file.
    ASSERT_EQ(::symlink(precious.c_str(), dir.file("link.avi").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("nowhere.avi").c_str(), dir.file("dangling.avi").c_str()), 0);
    for (const char* name : {"precious.txt", "link.avi", "dangling.avi"}) {
        AviWriter w;
        std::string error;
        EXPECT_FALSE(w.OpenNew(dir.file(name), DibSetup(8, 8, 10), nullptr, &error)) << name;
        // The reason must name the refused path.
        EXPECT_NE(error.find(dir.file(name)), std::string::npos) << error;
        // Abort after a refused open must not remove what was already at the name.
        w.Abort();
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(precious, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // The dangling link's target must not have been created through it.
    EXPECT_FALSE(platform::io::ReadFileBytes(dir.file("nowhere.avi"), bytes));
    AviWriter w;
    ASSERT_TRUE(w.OpenNew(dir.file("new.avi"), DibSetup(8, 8, 10), nullptr));
    EXPECT_TRUE(w.WriteVideo(std::vector<uint8_t>(192), true));
    EXPECT_TRUE(w.Close());
}

// Frames moved from other files give the movie that frames written from memory give,
// whether the source lies on the movie's file system (a file beside it) or on another (a
// memory file), for small frames and for frames larger than the pipe the kernel moves them
// through; a source that ends before its frame spoils the movie with a reason and leaves
// no file.
TEST_F(AviRoundTrip, FramesMovedFromFilesMatchFramesFromMemory) {
    // 700x600 frames are 1.26 MB each, far beyond a pipe's usual 64 KiB buffer, while 7x5 frames
    // fit easily.
    for (const auto& [fw, fh] : {std::pair{7, 5}, std::pair{700, 600}}) {
        SCOPED_TRACE(std::to_string(fw) + "x" + std::to_string(fh));
        const std::string expected = dir.file("memory.avi");
        // The movie written from memory is the expected byte image for all three sources.
        const Written w = WriteMovie(expected, fw, fh, 3, 10);
        std::vector<uint8_t> want;
        ASSERT_TRUE(platform::io::ReadFileBytes(expected, want));

        enum class Source { FileBeside, MemoryFile, CutShort };
        const struct {
            const char* name;
            Source source;
        } cases[] = {
            {"file beside", Source::FileBeside}, {"memory file", Source::MemoryFile}, {"cut short", Source::CutShort}};
        for (const auto& c : cases) {
            // Every frame at an odd offset after a little header of its own, as in a BMP file.
            std::vector<uint8_t> store(3, 0xEE);
            std::vector<uint64_t> at;
            for (const Dib24& f : w.frames) {
                // The store starts with 3 bytes, so every frame begins at an odd offset.
                at.push_back(store.size());
                store.insert(store.end(), f.bits.begin(), f.bits.end());
            }
            // Dropping the last byte leaves the third frame one byte short.
            if (c.source == Source::CutShort) store.resize(store.size() - 1);
            int fd = -1;
            if (c.source == Source::MemoryFile) {
                // memfd_create gives a memory-backed file that does not lie on the temporary
                // folder's file system.
                fd = ::memfd_create("frames", MFD_CLOEXEC);
                ASSERT_EQ(::write(fd, store.data(), store.size()), static_cast<ssize_t>(store.size()));
            } else {
                ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("frames.bin"), store));
                fd = ::open(dir.file("frames.bin").c_str(), O_RDONLY | O_CLOEXEC);
            }
            ASSERT_GE(fd, 0) << c.name;
            const std::string path = dir.file(std::string("moved-") + c.name + ".avi");
            AviWriter writer;
            WAVEFORMATEX pcm = platform::wave::MakePcmFormat(8000, 16, 1);
            ASSERT_TRUE(writer.Open(path, DibSetup(fw, fh, 10), &pcm));
            bool ok = true;
            // Stops at the first failure; each frame is copied from fd at its recorded offset,
            // followed by that frame's audio from memory.
            for (size_t i = 0; i < w.frames.size() && ok; ++i)
                ok = writer.WriteVideoFrom(fd, at[i], static_cast<uint32_t>(w.frames[i].bits.size()), true) &&
                     writer.WriteAudio(w.audio[i]);
            ::close(fd);
            std::string error;
            std::vector<uint8_t> got;
            if (c.source == Source::CutShort) {
                EXPECT_FALSE(ok) << c.name;
                // The short source leaves its reason in LastError, after which Close fails and no
                // movie exists at the path.
                EXPECT_NE(writer.LastError().find("ends early"), std::string::npos) << writer.LastError();
                EXPECT_FALSE(writer.Close(&error));
                EXPECT_FALSE(platform::io::ReadFileBytes(path, got)) << c.name;
                continue;
            }
            EXPECT_TRUE(ok) << c.name << ": " << writer.LastError();
            ASSERT_TRUE(writer.Close(&error)) << c.name << ": " << error;
            ASSERT_TRUE(platform::io::ReadFileBytes(path, got));
            // Frames taken from a descriptor must give a file byte-identical to the one written
            // from memory.
            EXPECT_TRUE(got == want) << c.name;
        }
    }
}
