// The chunk walk of RIFF WAVE files, from an open file and from bytes in memory: where
// it stops, what it found, and the whole-file reader built on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "platform/wave/WaveChunks.h"

using namespace platform::wave;
using platform::io::ByteWriter;

namespace {
// RIFF "WAVE" with the chunks given as (id, declared size, bytes present).
struct Chunk {
    const char* id;
    uint32_t size;
    std::vector<uint8_t> body;
};
std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, int64_t riffSize = -1) {
    ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(0);
    w.bytes("WAVE", 4);
    for (const Chunk& c : chunks) {
        w.bytes(c.id, 4);
        w.u32(c.size);
        w.bytes(c.body.data(), c.body.size());
    }
    w.patchU32(4, riffSize >= 0 ? uint32_t(riffSize) : uint32_t(w.size() - 8));
    return std::move(w.buffer());
}
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
    ByteWriter f;
    const uint16_t block = uint16_t(channels * bits / 8);
    f.u16(tag);
    f.u16(channels);
    f.u32(rate);
    f.u32(rate * block);
    f.u16(block);
    f.u16(bits);
    if (size >= 40) {
        f.u16(22);
        f.u16(bits);
        f.u32(4);
        f.u16(1);  // the PCM sub-format
    }
    std::vector<uint8_t> b = f.buffer();
    b.resize(size, 0);
    return b;
}
}  // namespace

TEST(WaveChunks, WalksStopWhereTheChunksSay) {
    const auto pcm = Fmt(1, 2, 8000, 16);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        WaveWalk walk;
        bool haveFormat;
        uint64_t dataOffset, dataSize;
    };
    std::vector<uint8_t> cutInFmt = Riff({{"fmt ", 16, pcm}});
    cutInFmt.resize(12 + 8 + 10);
    const Case cases[] = {
        {"eleven bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, WaveWalk::NotRiffWave, false, 0, 0},
        {"big-endian RIFX", [] { auto b = Riff({}); b[3] = 'X'; return b; }(), WaveWalk::NotRiffWave, false, 0, 0},
        {"header only", Riff({}), WaveWalk::NoFmt, false, 0, 0},
        {"fmt of 10 bytes", Riff({{"fmt ", 10, Fmt(1, 2, 8000, 16, 10)}}), WaveWalk::ShortFmt, false, 0, 0},
        {"cut inside fmt", cutInFmt, WaveWalk::ShortFmt, false, 0, 0},
        {"fmt past the end", Riff({{"fmt ", 0x10000, pcm}}), WaveWalk::FmtPastEnd, true, 0, 0},
        {"chunk past the end before fmt", Riff({{"LIST", 1000, {1, 2}}}), WaveWalk::ChunkPastEnd, false, 0, 0},
        {"chunk past the end after fmt", Riff({{"fmt ", 16, pcm}, {"LIST", 1000, {1, 2}}}), WaveWalk::ChunkPastEnd,
         true, 0, 0},
        {"no data", Riff({{"fmt ", 16, pcm}, {"fact", 4, {0, 0, 0, 0}}}), WaveWalk::NoData, true, 0, 0},
        {"plain", Riff({{"fmt ", 16, pcm}, {"data", 4, {1, 2, 3, 4}}}), WaveWalk::Found, true, 44, 4},
        {"odd chunk and its pad first", Riff({{"LIST", 3, {1, 2, 3, 0}}, {"fmt ", 16, pcm}, {"data", 4, {1, 2, 3, 4}}}),
         WaveWalk::Found, true, 56, 4},
        {"data before fmt is passed over",
         Riff({{"data", 2, {9, 9}}, {"fmt ", 16, pcm}, {"data", 4, {1, 2, 3, 4}}}), WaveWalk::Found, true, 54, 4},
        {"data claiming more than there is", Riff({{"fmt ", 16, pcm}, {"data", 0xFFFFFFF0u, {1, 2, 3, 4}}}),
         WaveWalk::Found, true, 44, 0xFFFFFFF0u},
        {"RIFF size 0", Riff({{"fmt ", 16, pcm}, {"data", 4, {1, 2, 3, 4}}}, 0), WaveWalk::Found, true, 44, 4},
        {"RIFF size past the end", Riff({{"fmt ", 16, pcm}, {"data", 4, {1, 2, 3, 4}}}, 0xFFFFFFFFu), WaveWalk::Found,
         true, 44, 4},
    };
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("wavechunks-"));
    for (const Case& c : cases) {
        const std::string path = dir.file("walk.wav");
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, c.bytes));
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        WaveChunks fromFile, fromBytes;
        const WaveWalk walk = WalkWaveChunks(fd, fromFile);
        ::close(fd);
        EXPECT_EQ(c.walk, walk) << c.name;
        EXPECT_EQ(c.walk, WalkWaveChunks(c.bytes, fromBytes)) << c.name;
        for (const WaveChunks* w : {&fromFile, &fromBytes}) {
            EXPECT_EQ(c.haveFormat, w->haveFormat) << c.name;
            EXPECT_EQ(c.bytes.size(), w->fileSize) << c.name;
            EXPECT_EQ(c.dataOffset, w->dataOffset) << c.name;
            EXPECT_EQ(c.dataSize, w->dataSize) << c.name;
            if (c.haveFormat) {
                EXPECT_EQ(2, w->format.nChannels) << c.name;
                EXPECT_EQ(8000u, w->format.nSamplesPerSec) << c.name;
            }
        }
        EXPECT_EQ(walk == WaveWalk::Found, std::string(WaveWalkReason(walk)).empty()) << c.name;
    }
}

TEST(WaveChunks, ExtensiblePcmComesBackAsPcm) {
    const auto bytes = Riff({{"fmt ", 40, Fmt(0xFFFE, 1, 16000, 16, 40)}, {"data", 2, {7, 0}}});
    WaveChunks c;
    ASSERT_EQ(WaveWalk::Found, WalkWaveChunks(bytes, c));
    EXPECT_EQ(WAVE_FORMAT_PCM, c.format.wFormatTag);
    EXPECT_EQ(68u, c.dataOffset);
}

// The whole-file reader reads the samples only, and refuses what the walk refuses.
TEST(WaveChunks, FileReaderTakesTheDataChunkOnly) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("wavechunks-"));
    const auto pcm = Fmt(1, 1, 8000, 16);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> data;  // empty: refused
    } cases[] = {
        {"chunks around the data", Riff({{"LIST", 3, {1, 2, 3, 0}}, {"fmt ", 16, pcm}, {"data", 4, {1, 2, 3, 4}},
                                         {"cue ", 2, {5, 6}}}),
         {1, 2, 3, 4}},
        {"data cut by the end of the file", Riff({{"fmt ", 16, pcm}, {"data", 100, {1, 2, 3, 4, 5}}}), {1, 2, 3, 4}},
        {"fmt past the end", Riff({{"fmt ", 0x10000, pcm}}), {}},
        {"no data", Riff({{"fmt ", 16, pcm}}), {}},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), {}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("read.wav");
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, c.bytes));
        WavData wav;
        std::string error;
        EXPECT_EQ(!c.data.empty(), ReadWavFile(path, wav, &error)) << c.name << ": " << error;
        EXPECT_EQ(c.data, wav.data) << c.name;
        if (c.data.empty()) {
            EXPECT_EQ(0u, error.rfind(path + ": ", 0)) << c.name << ": " << error;
        }
    }
    WavData wav;
    std::string error;
    EXPECT_FALSE(ReadWavFile(dir.path(), wav, &error)) << "a folder";
    EXPECT_FALSE(ReadWavFile(dir.file("missing.wav"), wav, &error));
    EXPECT_NE(std::string::npos, error.find("missing.wav"));
}
