#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/InputFile.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"

using namespace platform::wave;
using platform::io::ByteWriter;

TEST(WavFile, RoundTripWithSixteenByteFmt) {
    auto fmt = MakePcmFormat(8000, 16, 1);
    std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6};
    auto bytes = BuildWav(fmt, pcm);
    ASSERT_EQ(bytes.size(), 44u + 6u);
    EXPECT_EQ(bytes[16], 16);  // fmt chunk size
    WavData d;
    ASSERT_TRUE(ParseWav(bytes, d));
    EXPECT_EQ(d.format.nSamplesPerSec, 8000u);
    EXPECT_EQ(d.format.nBlockAlign, 2);
    EXPECT_EQ(d.data, pcm);
}

TEST(WavFile, MalformedImagesAreRefused) {
    auto good = BuildWav(MakePcmFormat(8000, 8, 1), std::vector<uint8_t>(10, 128));
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    auto notWave = good; notWave[8] = 'X';
    cases.push_back({"not WAVE", notWave});
    auto hugeFmt = good; hugeFmt[16] = 0xFF; hugeFmt[17] = 0xFF; hugeFmt[18] = 0xFF;
    cases.push_back({"fmt size past end", hugeFmt});
    auto smallFmt = good; smallFmt[16] = 8;
    cases.push_back({"fmt too small", smallFmt});
    cases.push_back({"truncated in fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    ByteWriter w;
    w.bytes("RIFF", 4); w.u32(100); w.bytes("WAVE", 4); w.bytes("data", 4); w.u32(2); w.u16(0);
    cases.push_back({"data before fmt", w.buffer()});
    for (auto& c : cases) {
        WavData d;
        std::string err;
        EXPECT_FALSE(ParseWav(c.bytes, d, &err)) << c.name;
        EXPECT_FALSE(err.empty()) << c.name;
    }
}

TEST(WavFile, DataChunkLongerThanFileIsCut) {
    auto bytes = BuildWav(MakePcmFormat(8000, 16, 1), std::vector<uint8_t>(8, 1));
    bytes[40] = 0xFF;  // data size claims far more
    bytes.pop_back();  // and the file ends on an odd byte
    WavData d;
    ASSERT_TRUE(ParseWav(bytes, d));
    EXPECT_EQ(d.data.size(), 6u);  // whole sample frames only
}

namespace {
// A WAV image with the "fmt " fields as given (not derived from each other).
std::vector<uint8_t> RawWav(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byteRate, uint16_t align,
                            uint16_t bits, size_t dataBytes) {
    ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(0);
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    w.u32(16);
    w.u16(tag);
    w.u16(channels);
    w.u32(rate);
    w.u32(byteRate);
    w.u16(align);
    w.u16(bits);
    w.bytes("data", 4);
    w.u32(static_cast<uint32_t>(dataBytes));
    for (size_t i = 0; i < dataBytes; ++i) w.u8(static_cast<uint8_t>(i));
    if (dataBytes & 1) w.u8(0);
    w.patchU32(4, static_cast<uint32_t>(w.size() - 8));
    return std::move(w.buffer());
}
}  // namespace

// The reader's rules: what no tool can use is refused with a reason naming the field.
TEST(WavFile, ImpossibleFormatsAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"4 GHz", RawWav(1, 1, 4000000000u, 0, 2, 16, 64), "sample rate 4000000000 Hz"},
        {"2^31-1 Hz", RawWav(1, 1, 0x7FFFFFFF, 0xFFFFFFFE, 2, 16, 64), "sample rate"},
        {"0 Hz", RawWav(1, 1, 0, 0, 2, 16, 64), "sample rate 0 Hz"},
        {"7999 Hz", RawWav(1, 1, 7999, 15998, 2, 16, 64), "outside 8000..48000 Hz"},
        {"48001 Hz", RawWav(1, 1, 48001, 96002, 2, 16, 64), "sample rate"},
        {"no channels", RawWav(1, 0, 8000, 0, 0, 16, 64), "0 channels"},
        {"nine channels", RawWav(1, 9, 8000, 144000, 18, 8, 64), "9 channels"},
        {"24 bits", RawWav(1, 1, 8000, 24000, 3, 24, 63), "24 bits per sample"},
        {"0 bits", RawWav(1, 1, 8000, 0, 0, 0, 64), "0 bits per sample"},
        {"float samples", RawWav(3, 1, 8000, 32000, 4, 32, 64), "not PCM"},
        {"IMA ADPCM", RawWav(0x11, 1, 8000, 4055, 256, 4, 256), "not PCM"},
        {"alignment 0", RawWav(1, 1, 8000, 16000, 0, 16, 64), "block alignment 0"},
        {"alignment of stereo for mono", RawWav(1, 1, 8000, 32000, 4, 16, 64), "block alignment 4"},
        {"empty data", RawWav(1, 1, 8000, 16000, 2, 16, 0), "no sound"},
        {"less than one sample frame", RawWav(1, 2, 8000, 32000, 4, 16, 3), "no sound"},
    };
    for (const auto& c : cases) {
        WavData d;
        std::string err;
        EXPECT_FALSE(ParseWav(c.bytes, d, &err)) << c.name;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
}

TEST(WavFile, RangeEndsAreReadAndTheByteRateFollowsTheFormat) {
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    };
    for (const Case& c : {Case{1, 8000, 8}, Case{2, 48000, 16}, Case{8, 22050, 16}}) {
        const uint16_t align = static_cast<uint16_t>(c.channels * c.bits / 8);
        // A byte rate that disagrees with the rest is taken from rate and alignment; a
        // part of a sample frame at the end is left out.
        const auto bytes = RawWav(1, c.channels, c.rate, 12345, align, c.bits, size_t(align) * 5 + align / 2);
        WavData d;
        std::string err;
        ASSERT_TRUE(ParseWav(bytes, d, &err)) << c.rate << ": " << err;
        EXPECT_EQ(d.format.nAvgBytesPerSec, c.rate * align);
        EXPECT_EQ(d.data.size(), size_t(align) * 5);
    }
}

// A writer sends the header, then the samples and a pad byte after an odd count: the file
// must be the one BuildWav makes and must parse to the same samples.
TEST(WavFile, HeaderThenSamplesIsTheWholeFile) {
    for (size_t n : {1u, 5u, 6u}) {
        const auto fmt = MakePcmFormat(8000, 8, 1);
        const std::vector<uint8_t> pcm(n, 7);
        std::vector<uint8_t> file = WavHeader(fmt, n);
        file.insert(file.end(), pcm.begin(), pcm.end());
        if (n & 1) file.push_back(0);
        EXPECT_EQ(file, BuildWav(fmt, pcm)) << n;
        EXPECT_EQ(file[4] | file[5] << 8, int(file.size() - 8)) << n;
        WavData d;
        ASSERT_TRUE(ParseWav(file, d)) << n;
        EXPECT_EQ(d.data, pcm) << n;
    }
}

// A WAV written piece by piece is the file BuildWav makes of the samples written; fewer
// samples than announced make a file of those, more are refused and leave the file that
// was there as it was.
TEST(WavFile, WriterPieceByPiece) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvwav"));
    const auto fmt = MakePcmFormat(8000, 8, 1);
    std::vector<uint8_t> pcm(9);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 29);
    const struct {
        const char* name;
        size_t announced, written;
        bool ok;
    } cases[] = {{"as announced", 9, 9, true}, {"fewer", 9, 5, true}, {"none", 4, 0, true}, {"more", 4, 9, false}};
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".wav");
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, std::vector<uint8_t>{'o', 'l', 'd'}));
        WavFileWriter w;
        std::string error;
        ASSERT_TRUE(w.Open(path, fmt, c.announced, &error)) << c.name << ": " << error;
        bool wrote = true;
        for (size_t at = 0; at < c.written; at += 2) wrote = w.Write(pcm.data() + at, std::min<size_t>(2, c.written - at)) && wrote;
        EXPECT_EQ(wrote, c.ok) << c.name;
        EXPECT_EQ(w.Commit(&error), c.ok) << c.name << ": " << error;
        std::vector<uint8_t> file;
        ASSERT_TRUE(platform::io::ReadFileBytes(path, file));
        if (c.ok) {
            EXPECT_EQ(file, BuildWav(fmt, {pcm.data(), c.written})) << c.name;
        } else {
            EXPECT_EQ(file, (std::vector<uint8_t>{'o', 'l', 'd'})) << c.name;
            EXPECT_NE(error.find("more samples than announced"), std::string::npos) << error;
        }
    }
}

// Inputs that are not regular files are refused at once with what they are, by every
// reader of input files: a FIFO that nobody writes is never waited on (a reader that did
// wait is let go by a writer that comes by every second and a half, and then still says
// the wrong thing).
TEST(InputFiles, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvtest-"));
    const std::string fifo = dir.file("voice.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            for (int i = 0; i < 15 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    });
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {{fifo, "a pipe (FIFO), not a regular file"},
                          {dir.path(), "a folder, not a regular file"},
                          {"/dev/null", "a device, not a regular file"},
                          {dir.file("missing.wav"), "No such file"}};
    using Reader = std::function<bool(const std::string&, std::string&)>;
    const std::pair<const char*, Reader> readers[] = {
        {"OpenInputFile",
         [](const std::string& p, std::string& why) {
             const int fd = platform::io::OpenInputFile(p, why);
             if (fd >= 0) ::close(fd);
             return fd >= 0;
         }},
        {"ReadFileBytes",
         [](const std::string& p, std::string& why) {
             std::vector<uint8_t> bytes;
             return platform::io::ReadFileBytes(p, bytes, &why);
         }},
        {"ReadWavFile",
         [](const std::string& p, std::string& why) {
             WavData d;
             return ReadWavFile(p, d, &why);
         }},
        {"ReadWavFileHeader",
         [](const std::string& p, std::string& why) {
             WAVEFORMATEX f;
             uint64_t n = 0;
             return ReadWavFileHeader(p, f, n, &why);
         }},
    };
    for (const Case& c : cases)
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(std::string(name) + " of " + c.path);
            std::string why;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(read(c.path, why));
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
        }
    done = true;
    writer.join();
}
