/*
 * Tests the audio readers through TDigitalAudio and the file helpers by writing byte images from
 * AudioBytes.h to a private temporary folder and opening them. Each format gets a test of the
 * values it reads and a table of malformed files, each with the const char* text the constructor
 * must throw. For WAV each case is also run through platform::wave::ParseWav, so both readers take
 * and refuse the same files. Further tests cover durations, copies that share one sample body, and
 * resampling, whose samples computed on demand must match ResampleAudio bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/Resampler.h"
#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/audio/tests/AudioBytes.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"

using namespace lipsync;
using namespace audiobytes;

namespace {
class Readers : public ::testing::Test {
protected:
    // Every test writes into this folder; a failed Create stops the test before any file is
    // written.
    void SetUp() override { ASSERT_TRUE(dir.Create("lipsync-audio-")); }
    std::string write(const Bytes& bytes, const std::string& name = "sound") {
        // The running counter gives each written file a new name, so one test can write many
        // images without overwriting one it still reads.
        std::string path = dir.file(name + std::to_string(++files));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // The text the constructor throws, or "" when it succeeds.
    std::string openError(const Bytes& bytes) {
        std::string path = write(bytes);
        try {
            // Only a const char* throw is caught, and any other exception leaves the test; the
            // object is destroyed at once, so only opening is checked.
            TDigitalAudio audio(path.c_str());
        } catch (const char* text) {
            return text;
        }
        return "";
    }
    platform::io::PrivateTempDir dir;
    int files = 0;
};

// Three interleaved frames whose left samples are 100, -200 and 300 and whose right samples are
// -1, -2 and -3, so reading the wrong channel shows at once.
Bytes stereo16() {
    Bytes data;
    for (int16_t v : {100, -1, -200, -2, 300, -3}) le16(data, static_cast<uint16_t>(v));
    return data;
}
}  // namespace

TEST_F(Readers, WaveSamples) {
    // Unsigned bytes are centred at 127.5: byte 0 reads -127.5, 128 reads 0.5 and 255 reads 127.5,
    // an even spread around zero.
    TDigitalAudio eight(write(wav(1, 1, 8000, 8, {0, 128, 255})).c_str());
    EXPECT_EQ(eight.GetBitsPerSample(), 8);
    ASSERT_EQ(eight.GetSampleCount(), 3u);
    EXPECT_EQ(eight.Sample(0), -127.5);
    EXPECT_EQ(eight.Sample(1), 0.5);
    EXPECT_EQ(eight.Sample(2), 127.5);

    // GetSampleCount counts frames of the first channel: 12 bytes of 16-bit stereo make 3.
    TDigitalAudio stereo(write(wav(1, 2, 44100, 16, stereo16())).c_str());
    EXPECT_EQ(stereo.GetSampleRate(), 44100u);
    EXPECT_EQ(stereo.GetSourceChannels(), 2u);
    ASSERT_EQ(stereo.GetSampleCount(), 3u);
    EXPECT_EQ(stereo.Sample(0), 100.0);
    EXPECT_EQ(stereo.Sample(1), -200.0);
    EXPECT_EQ(stereo.Sample(2), 300.0);
}

// A WAV file's samples are read from it a window at a time: any order of reads gives each
// sample's value, across the windows' edges and from the first channel of several; a file
// cut short after it was opened fails the read rather than giving made-up samples.
TEST_F(Readers, WaveSamplesComeFromTheFile) {
    constexpr uint32_t kFrames = 70000;
    // A value spread over the whole 16-bit range that changes from frame to frame, so a read from
    // the wrong position gives another number; channel two holds the frame index and channel three
    // a constant.
    auto first = [](uint32_t i) { return static_cast<int16_t>((i * 7919u) % 65536u - 32768u); };
    Bytes data;
    for (uint32_t i = 0; i < kFrames; ++i) {
        le16(data, static_cast<uint16_t>(first(i)));
        le16(data, static_cast<uint16_t>(i));
        le16(data, 0x5555);
    }
    const std::string path = write(wav(1, 3, 16000, 16, data));
    TDigitalAudio audio(path.c_str());
    ASSERT_EQ(audio.GetSampleCount(), kFrames);
    // The order mixes neighbours around 16384, both ends and jumps back and forth, so a read may
    // need a window other than the last one used.
    const std::vector<uint32_t> order = {0, 1, 16383, 16384, 16385, 69999, 0, 40000, 12000, 40001, 39999, 5, 69998};
    for (uint32_t i : order) EXPECT_EQ(audio.Sample(i), first(i)) << i;
    for (uint32_t i = kFrames; i-- > 0;)
        if (audio.Sample(i) != first(i)) FAIL() << "backwards at " << i;

    // These images have a 44-byte header (12 for RIFF, 24 for fmt, 8 for the data header); with
    // 1000 frames of 6 bytes kept, sample 60000 lies past the new end.
    std::filesystem::resize_file(path, 44 + 6 * 1000);
    try {
        (void)audio.Sample(60000);
        ADD_FAILURE() << "a sample past the file's end was read";
    } catch (const char* text) {
        EXPECT_STREQ(text, TDigitalAudio::kLoadFailed);
    }
}

TEST_F(Readers, WaveChunkWalk) {
    // An odd-sized chunk with its pad byte, a long fmt chunk and a trailing unknown chunk.
    Bytes fmt = fmtBody(1, 1, 16000, 16);
    // The fmt body is padded to 40 bytes, more than the 16 its fields fill, so the walk must skip
    // by the chunk size rather than by the fields read.
    fmt.resize(40, 0);
    // The 3-byte LIST body gets a pad byte; a walk that skipped only 3 bytes would land one byte
    // before fmt.
    Bytes chunks = riffChunk("LIST", {1, 2, 3});
    append(chunks, riffChunk("fmt ", fmt));
    append(chunks, riffChunk("data", {0x10, 0x00, 0xF0, 0xFF}));
    append(chunks, riffChunk("junk", {9, 9}));
    TDigitalAudio audio(write(riff(chunks)).c_str());
    ASSERT_EQ(audio.GetSampleCount(), 2u);
    // Bytes 0x10 0x00 read little-endian as 16, and 0xF0 0xFF as -16.
    EXPECT_EQ(audio.Sample(0), 16.0);
    EXPECT_EQ(audio.Sample(1), -16.0);
}

TEST_F(Readers, LaterFormatChunksCannotOutgrowTheData) {
    // A "fmt " after the data is not read: the data keeps the format before it.
    Bytes chunks = riffChunk("fmt ", fmtBody(1, 1, 8000, 16));
    append(chunks, riffChunk("data", {1, 0, 2, 0, 3, 0, 4, 0}));
    append(chunks, riffChunk("fmt ", fmtBody(1, 2, 8000, 16)));
    TDigitalAudio audio(write(riff(chunks)).c_str());
    ASSERT_EQ(audio.GetSampleCount(), 4u);
    EXPECT_EQ(audio.Sample(0), 1.0);
    EXPECT_EQ(audio.Sample(1), 2.0);
    // A later fmt declaring 24 bits, which would be refused up front, is ignored as well, so the
    // file opens.
    Bytes to24 = chunks;
    append(to24, riffChunk("fmt ", fmtBody(1, 1, 8000, 24)));
    EXPECT_EQ(openError(riff(to24)), "");
    // A COMM chunk after the sample data is refused.
    Bytes aiff = aiffChunk("COMM", commBody(1, 2, 16, extended(8000)));
    append(aiff, aiffChunk("SSND", ssndBody({0, 1, 0, 2})));
    append(aiff, aiffChunk("COMM", commBody(2, 2, 16, extended(8000))));
    // For AIFF the later COMM makes the load fail, after the info test has passed.
    EXPECT_EQ(openError(form(aiff)), TDigitalAudio::kLoadFailed);
}

TEST_F(Readers, WaveRejects) {
    Bytes data(64, 0x80);
    Bytes shortData = riffChunk("fmt ", fmtBody(1, 1, 8000, 8));
    append(shortData, riffChunk("data", Bytes(10, 0x80), 100));  // declares 100 bytes, holds 10
    Bytes lastHeader = riffChunk("fmt ", fmtBody(1, 1, 8000, 8));
    tag(lastHeader, "data");
    le32(lastHeader, 64);  // the data chunk header is the file's last 8 bytes
    Bytes dataFirst = riffChunk("data", data);
    append(dataFirst, riffChunk("fmt ", fmtBody(1, 1, 8000, 8)));
    // A 14-byte fmt body stops before the bits-per-sample field.
    Bytes shortFmt = riffChunk("fmt ", Bytes(14, 1));
    append(shortFmt, riffChunk("data", data));
    Bytes cutFmt = riff(riffChunk("fmt ", fmtBody(1, 1, 8000, 8)));
    // Cutting 6 bytes leaves the fmt body shorter than its size field and no data chunk at all.
    cutFmt.resize(cutFmt.size() - 6);
    Bytes partialHeader = wav(1, 1, 8000, 8, data);
    // Three bytes after the data are too few for a chunk header; the table expects them ignored.
    partialHeader.insert(partialHeader.end(), {'a', 'b', 'c'});
    Bytes huge = riffChunk("fmt ", fmtBody(1, 1, 8000, 16));
    // A data size of 0xFFFFFFFF is more than the file holds; the table expects it cut to the bytes
    // present and the file to open.
    append(huge, riffChunk("data", data, 0xFFFFFFFFu));
    // A fmt size near 4 GB runs the chunk past the file's end, which the table expects refused.
    Bytes hugeFmt = riffChunk("fmt ", fmtBody(1, 1, 8000, 16), 0xFFFFFFF0u);
    append(hugeFmt, riffChunk("data", data));

    // 72 bytes are 8 frames of nine 8-bit channels, a well-formed file refused for its channel
    // count.
    Bytes nine = wav(1, 9, 8000, 8, Bytes(9 * 8, 0x80));
    // A data chunk with no bytes, followed by a junk chunk so the walk must still find the end.
    Bytes empty = riffChunk("fmt ", fmtBody(1, 1, 22050, 16));
    append(empty, riffChunk("data", {}));
    append(empty, riffChunk("junk", {0, 0}));

    // The files the system's WAV reader refuses are refused here too, at the info test; what
    // it takes (a data chunk cut by the end of the file among them) is taken.
    struct Case {
        const char* what;
        Bytes file;
        const char* text;
    } cases[] = {
        {"24-bit", wav(1, 1, 8000, 24, data), TDigitalAudio::kInfoFailed},
        {"format tag 3", wav(3, 1, 8000, 16, data), TDigitalAudio::kInfoFailed},
        {"7000 Hz", wav(1, 1, 7000, 16, data), TDigitalAudio::kInfoFailed},
        {"48001 Hz", wav(1, 1, 48001, 16, data), TDigitalAudio::kInfoFailed},
        {"0 channels", wav(1, 0, 8000, 8, data), TDigitalAudio::kInfoFailed},
        {"9 channels", nine, TDigitalAudio::kInfoFailed},
        {"65 channels", wav(1, 65, 8000, 8, data), TDigitalAudio::kInfoFailed},
        {"no sample", riff(empty), TDigitalAudio::kInfoFailed},
        {"data shorter than declared", riff(shortData), ""},
        {"data header last", riff(lastHeader), TDigitalAudio::kInfoFailed},
        {"data before fmt", riff(dataFirst), TDigitalAudio::kInfoFailed},
        {"fmt body of 14 bytes", riff(shortFmt), TDigitalAudio::kInfoFailed},
        {"fmt cut by the end", cutFmt, TDigitalAudio::kInfoFailed},
        {"partial chunk header after the data", partialHeader, ""},
        {"4 GB of declared data", riff(huge), ""},
        {"fmt size past the end", riff(hugeFmt), TDigitalAudio::kInfoFailed},
        {"no WAVE", riff(riffChunk("fmt ", fmtBody(1, 1, 8000, 8)), "WAVX"), TDigitalAudio::kInfoFailed},
        {"only a RIFF header", riff({}), TDigitalAudio::kInfoFailed},
        {"11 bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, TDigitalAudio::kInfoFailed},
        {"empty file", Bytes{}, TDigitalAudio::kInfoFailed},
    };
    // An empty text means the file must open, and ParseWav must then succeed; for each refused
    // file it must fail, its reason printed on a mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(openError(c.file), c.text) << c.what;
        platform::wave::WavData parsed;
        std::string why;
        EXPECT_EQ(platform::wave::ParseWav(c.file, parsed, &why), *c.text == 0)
            << c.what << ": the system's WAV reader " << (why.empty() ? "takes it" : "says " + why);
    }

    // The short data chunk is cut to what is there, by the info test and the loader alike.
    AudioFileInfo info;
    EXPECT_TRUE(getAudioFileInfo(write(riff(shortData)).c_str(), info));
    // 10 bytes of 8-bit mono are 10 samples, not the 100 the chunk declares.
    EXPECT_EQ(info.sampleCount, 10u);
    LoadedAudio loaded;
    EXPECT_TRUE(loadWaveFile(write(riff(shortData)).c_str(), loaded));
    EXPECT_EQ(loaded.sampleCount, 10u);
    EXPECT_EQ(loaded.bytes, Bytes(10, 0x80));
}

TEST_F(Readers, FileNames) {
    // The empty name must throw kBadFileName; the catch checks the text and rethrows so
    // EXPECT_THROW sees the const char*.
    EXPECT_THROW(
        {
            try {
                TDigitalAudio a("");
            } catch (const char* text) {
                EXPECT_STREQ(text, TDigitalAudio::kBadFileName);
                throw;
            }
        },
        const char*);
    // A null name only has to throw a const char*; its text is not checked.
    EXPECT_THROW(TDigitalAudio a(nullptr), const char*);
    try {
        TDigitalAudio a(dir.file("missing.wav").c_str());
        ADD_FAILURE();
    } catch (const char* text) {
        EXPECT_STREQ(text, TDigitalAudio::kInfoFailed);
    }
    AudioFileInfo info;
    // rate is set beforehand to show that a failed getAudioFileInfo resets it to 0.
    info.rate = 5;
    EXPECT_FALSE(getAudioFileInfo(nullptr, info));
    EXPECT_EQ(info.rate, 0u);
    EXPECT_EQ(getAudioFileType(""), kAudioUnknown);
    EXPECT_EQ(getAudioFileType(dir.path().c_str()), kAudioUnknown);  // a folder
    EXPECT_EQ(FileSizeOf(write(Bytes(77, 1)).c_str()), 77u);
    EXPECT_EQ(FileSizeOf(dir.file("missing").c_str()), 0xFFFFFFFFu);
}

TEST_F(Readers, Aiff) {
    Bytes data;
    for (int16_t v : {1000, -1000, 32767}) be16(data, static_cast<uint16_t>(v));
    Bytes chunks = aiffChunk("COMM", commBody(1, 3, 16, extended(44100)));
    // An offset of 4 puts four filler bytes before the samples, which the reader must skip.
    append(chunks, aiffChunk("SSND", ssndBody(data, 4)));
    std::string path = write(form(chunks));
    EXPECT_EQ(getAudioFileType(path.c_str()), kAudioAiff);
    TDigitalAudio audio(path.c_str());
    EXPECT_EQ(audio.GetSampleRate(), 44100u);
    ASSERT_EQ(audio.GetSampleCount(), 3u);
    EXPECT_EQ(audio.Sample(0), 1000.0);
    EXPECT_EQ(audio.Sample(1), -1000.0);
    EXPECT_EQ(audio.Sample(2), 32767.0);

    // 8-bit AIFF samples are signed: -128, 0 and 127 read like unsigned WAV bytes 0, 128, 255.
    Bytes eight = aiffChunk("COMM", commBody(1, 3, 8, extended(8000)));
    append(eight, aiffChunk("SSND", ssndBody({0x80, 0x00, 0x7F})));
    TDigitalAudio a8(write(form(eight)).c_str());
    EXPECT_EQ(a8.Sample(0), -127.5);
    EXPECT_EQ(a8.Sample(1), 0.5);
    EXPECT_EQ(a8.Sample(2), 127.5);
}

TEST_F(Readers, AiffRejects) {
    Bytes data(12, 0);
    // Builds a FORM file from a COMM with the given fields and an SSND with the given body, so
    // each case changes one thing.
    auto aiff = [&](int16_t channels, uint32_t frames, int16_t bits, const Bytes& rate, const Bytes& ssnd) {
        Bytes chunks = aiffChunk("COMM", commBody(channels, frames, bits, rate));
        append(chunks, aiffChunk("SSND", ssnd));
        return form(chunks);
    };
    Bytes ssndFirst = aiffChunk("SSND", ssndBody(data));
    append(ssndFirst, aiffChunk("COMM", commBody(1, 6, 16, extended(8000))));
    Bytes infinite = extended(8000);
    // Puts the exponent field of the rate at its largest value.
    infinite[0] = 0x7F;
    infinite[1] = 0xFF;
    // An SSND offset (the 4 bytes before the block size) that points beyond the file.
    Bytes offsetPastEnd = aiff(1, 6, 16, extended(8000), ssndBody(data));
    // The offset field starts 8 bytes before the 12 sample bytes; its first, most significant byte
    // set to 0x7F makes the offset far larger than the file.
    offsetPastEnd[offsetPastEnd.size() - data.size() - 8] = 0x7F;
    // A 17-byte COMM is one byte short of the 18 that commBody writes (2 + 4 + 2 + 10).
    Bytes shortComm = aiffChunk("COMM", Bytes(17, 0));
    append(shortComm, aiffChunk("SSND", ssndBody(data)));

    // The stage of failure varies: header faults fail the info test; a missing or misplaced SSND,
    // 14 bytes wanted from 12, or a bad offset fail at load; 24 bits and 7000 Hz pass both and
    // fail with kBodyFailed.
    struct Case {
        const char* what;
        Bytes file;
        const char* text;
    } cases[] = {
        {"AIFF-C", form(aiffChunk("COMM", commBody(1, 6, 16, extended(8000))), "AIFC"), TDigitalAudio::kInfoFailed},
        {"0 channels", aiff(0, 6, 16, extended(8000), ssndBody(data)), TDigitalAudio::kInfoFailed},
        {"negative bits", aiff(1, 6, -16, extended(8000), ssndBody(data)), TDigitalAudio::kInfoFailed},
        {"infinite rate", aiff(1, 6, 16, infinite, ssndBody(data)), TDigitalAudio::kInfoFailed},
        {"COMM of 17 bytes", form(shortComm), TDigitalAudio::kInfoFailed},
        {"no COMM", form(aiffChunk("SSND", ssndBody(data))), TDigitalAudio::kInfoFailed},
        {"SSND before COMM", form(ssndFirst), TDigitalAudio::kLoadFailed},
        {"fewer sample bytes than frames", aiff(1, 7, 16, extended(8000), ssndBody(data)), TDigitalAudio::kLoadFailed},
        {"offset past the end", offsetPastEnd, TDigitalAudio::kLoadFailed},
        {"no SSND", form(aiffChunk("COMM", commBody(1, 6, 16, extended(8000)))), TDigitalAudio::kLoadFailed},
        {"24-bit", aiff(1, 4, 24, extended(8000), ssndBody(data)), TDigitalAudio::kBodyFailed},
        {"7000 Hz", aiff(1, 6, 16, extended(7000), ssndBody(data)), TDigitalAudio::kBodyFailed},
    };
    for (const Case& c : cases) EXPECT_EQ(openError(c.file), c.text) << c.what;
}

// Results compare with EXPECT_EQ, so each conversion must be exact, not merely close.
TEST(Extended, Conversion) {
    const uint8_t rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};  // exponent 16398
    EXPECT_EQ(ExtendedToDouble(rate44100), 44100.0);
    EXPECT_EQ(ExtendedToDouble(audiobytes::extended(8000).data()), 8000.0);
    EXPECT_EQ(ExtendedToDouble(audiobytes::extended(22050).data()), 22050.0);
    const uint8_t zero[10] = {};
    EXPECT_EQ(ExtendedToDouble(zero), 0.0);
    const uint8_t minusOne[10] = {0xBF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ExtendedToDouble(minusOne), -1.0);
    const uint8_t inf[10] = {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::isinf(ExtendedToDouble(inf)));
    const uint8_t lowWord[10] = {0x3F, 0xFF, 0x80, 0, 0, 0, 0x80, 0, 0, 0};  // 1 + 2^-32
    EXPECT_EQ(ExtendedToDouble(lowWord), 1.0 + std::ldexp(1.0, -32));
}

// SwapByteOrder reverses the first n bytes in place: after the 4-byte swap b starts 3, 2, 1, 0,
// and the 10-byte swap then puts 9 first and 3 last.
TEST(SwapBytes, Widths) {
    uint8_t b[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    SwapByteOrder(b, 4);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[3], 0);
    SwapByteOrder(b, 10);
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[9], 3);
    uint8_t c[3] = {1, 2, 3};
    // Three bytes come back with c[0] still 1, which a full reversal would have made 3; a null
    // pointer must be accepted too.
    SwapByteOrder(c, 3);
    EXPECT_EQ(c[0], 1);
    SwapByteOrder(nullptr, 2);
}

TEST_F(Readers, Sphere) {
    // The declared count of 99 is not used: 32000 bytes of 2-byte samples make 16000, one second
    // at 16000 Hz, in a file of 1024 + 32000 bytes.
    std::string path = write(sphere("sample_count -i 99\nsample_rate -i 16000\n", 32000));
    ASSERT_EQ(FileSizeOf(path.c_str()), 33024u);
    EXPECT_EQ(getAudioFileType(path.c_str()), kAudioSphere);
    TDigitalAudio audio(path.c_str());
    EXPECT_EQ(audio.GetSampleRate(), 16000u);
    EXPECT_EQ(audio.GetSampleCount(), 16000u);
    EXPECT_EQ(audio.GetDurationMs(), 1000);
    // Sample 1 is bytes 2 and 3, which the builder fills with 14 and 21, read little-endian.
    EXPECT_EQ(audio.Sample(1), static_cast<double>(static_cast<int16_t>(14 | (21 << 8))));

    // Only 16000 Hz mono 2-byte little-endian PCM opens; a real-valued rate of 16000 and fields
    // after end_head, which are not read, are taken.
    struct Case {
        const char* what;
        Bytes file;
        const char* text;
    } cases[] = {
        {"8000 Hz declared", sphere("sample_rate -i 8000\n", 100), TDigitalAudio::kInfoFailed},
        {"real rate", sphere("sample_rate -r 16000.0\n", 100), ""},
        {"two channels", sphere("channel_count -i 2\n", 100), TDigitalAudio::kInfoFailed},
        {"1-byte samples", sphere("sample_n_bytes -i 1\n", 100), TDigitalAudio::kInfoFailed},
        {"big-endian", sphere("sample_byte_format -s2 10\n", 100), TDigitalAudio::kInfoFailed},
        {"mu-law", sphere("sample_coding -s4 ulaw\n", 100), TDigitalAudio::kInfoFailed},
        {"shorten", sphere("sample_coding -s26 pcm,embedded-shorten-v2.00\n", 100), TDigitalAudio::kInfoFailed},
        {"fields after end_head", sphere("end_head\nsample_rate -i 8000\n", 100), ""},
        {"header only", sphere("", 0), ""},
        {"shorter than the header", [] { Bytes b = sphere("", 0); b.resize(1000); return b; }(), TDigitalAudio::kInfoFailed},
        {"other signature", [] { Bytes b = sphere("", 100); b[6] = 'B'; return b; }(), TDigitalAudio::kInfoFailed},
    };
    for (const Case& c : cases) EXPECT_EQ(openError(c.file), c.text) << c.what;
}

TEST_F(Readers, DurationAndSharedBody) {
    TDigitalAudio a(write(wav(1, 1, 44100, 16, Bytes(200, 0))).c_str());
    EXPECT_EQ(a.GetDurationMs(), 3);  // 100 samples at 44100 Hz
    TDigitalAudio b(write(wav(1, 1, 16000, 16, Bytes(32002, 0))).c_str());
    // 32002 bytes are 16001 samples, 1000.0625 ms at 16000 Hz, reported as 1001, just as 100
    // samples at 44100 Hz give 3: durations round up.
    EXPECT_EQ(b.GetDurationMs(), 1001);
    // A copy shares its samples with the original, so writing through the copy's SampleRef changes
    // a; assigning b then rebinds only the copy, leaving a at 100 samples.
    TDigitalAudio copy = a;
    copy.SampleRef(5) = 42.0;
    EXPECT_EQ(a.Sample(5), 42.0);
    copy = b;
    EXPECT_EQ(copy.GetSampleCount(), 16001u);
    EXPECT_EQ(a.GetSampleCount(), 100u);
}

TEST_F(Readers, ResampleForCore) {
    TDigitalAudio keep(write(wav(1, 1, 8000, 16, Bytes(200, 0))).c_str());
    const double* before = keep.Samples();
    // 8000 Hz is kept as it is: the sample array is the same pointer afterwards.
    EXPECT_TRUE(keep.ResampleForCore());
    EXPECT_EQ(keep.Samples(), before);
    EXPECT_EQ(keep.GetSampleRate(), 8000u);

    TDigitalAudio mid(write(wav(1, 1, 12000, 16, Bytes(2 * 999, 0))).c_str());
    TDigitalAudio shared = mid;
    // Resampling mid changes the shared body, so shared, copied before, reports 8000 Hz and 999 *
    // 2 / 3 + 1 = 667 samples.
    EXPECT_TRUE(mid.ResampleForCore());
    EXPECT_EQ(shared.GetSampleRate(), 8000u);
    EXPECT_EQ(shared.GetSampleCount(), 2u * 999 / 3 + 1);

    TDigitalAudio stereo(write(wav(1, 2, 44100, 16, Bytes(4 * 4410, 0))).c_str());
    // 44100 Hz goes to 16000 Hz: 4410 frames become 160 * 4410 / 441 + 1 = 1601 samples.
    EXPECT_TRUE(stereo.ResampleForCore());
    EXPECT_EQ(stereo.GetSampleRate(), 16000u);
    EXPECT_EQ(stereo.GetSampleCount(), 160u * 4410 / 441 + 1);

    // A sound without samples (an AIFF of no frames: a WAV needs one).
    Bytes noFrames = aiffChunk("COMM", commBody(1, 0, 16, extended(22050)));
    append(noFrames, aiffChunk("SSND", ssndBody({})));
    TDigitalAudio empty(write(form(noFrames)).c_str());
    EXPECT_EQ(empty.GetSampleCount(), 0u);
    EXPECT_FALSE(empty.ResampleForCore());  // nothing to resample: unchanged
    EXPECT_EQ(empty.GetSampleRate(), 22050u);
}

// The audio holds the file's bytes and computes resampled samples a block at a time when they
// are read; every road, in any order of reading, must give what resampling the first
// channel's doubles in one go gives, bit for bit.
TEST_F(Readers, ResampledSamplesMatchTheWholeSignalResampler) {
    struct Case {
        const char* what;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t target;
    };
    // Each case pairs a source rate with the rate the resampling must pick for it, across 8- and
    // 16-bit samples and one to three channels.
    const Case cases[] = {
        {"44100 Hz stereo 16-bit", 2, 44100, 16, 16000}, {"22050 Hz mono 16-bit", 1, 22050, 16, 16000},
        {"12000 Hz mono 8-bit", 1, 12000, 8, 8000},      {"48000 Hz three channels 8-bit", 3, 48000, 8, 16000},
    };
    for (const Case& c : cases) {
        // 300 ms: longer than the filter on both sides, and several blocks of samples
        const uint32_t frames = c.rate * 3 / 10;
        Bytes data;
        for (uint32_t i = 0; i < frames; ++i)
            for (uint16_t ch = 0; ch < c.channels; ++ch) {
                // Channel 0 carries the loudest, slowest sine and the others differ in frequency
                // and level, so any use of another channel changes the result.
                const double v = std::sin(0.05 * i * (ch + 1)) * (ch == 0 ? 0.9 : 0.3);
                // 8-bit values are centred at 127.5, matching how unsigned bytes are read.
                if (c.bits == 8) data.push_back(static_cast<uint8_t>(std::lround(127.5 + 127 * v)));
                else le16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32000 * v))));
            }
        const std::string path = write(wav(1, c.channels, c.rate, c.bits, data));
        TDigitalAudio lazy(path.c_str());
        std::vector<double> first(lazy.Samples(), lazy.Samples() + lazy.GetSampleCount());
        std::vector<double> expected;
        // The first channel's unresampled doubles go through the whole-signal resampler, which
        // must return 0, to give the expected samples.
        ASSERT_EQ(ResampleAudio(first.data(), frames, c.rate, expected, c.target, 0.125, 60.0), 0) << c.what;

        TDigitalAudio read(path.c_str());  // resampled straight from the file's bytes
        ASSERT_TRUE(read.ResampleForCore()) << c.what;
        ASSERT_EQ(read.GetSampleRate(), c.target) << c.what;
        ASSERT_EQ(read.GetSampleCount(), expected.size()) << c.what;
        for (uint32_t j = 0; j < expected.size(); ++j) ASSERT_EQ(read.Sample(j), expected[j]) << c.what << " at " << j;
        // The copy shares the resampled body, so reading it backwards and by leaps of 7919
        // positions reaches blocks out of order.
        TDigitalAudio backwards = read;  // the same body read from its end, and by leaps
        for (uint32_t j = uint32_t(expected.size()); j-- > 0;)
            ASSERT_EQ(backwards.Sample(j), expected[j]) << c.what << " at " << j;
        for (uint32_t k = 0; k < 100; ++k) {
            const uint32_t j = uint32_t(uint64_t(k) * 7919 % expected.size());
            ASSERT_EQ(backwards.Sample(j), expected[j]) << c.what << " at " << j;
        }
        // Samples() after the single reads must give the whole array with the same values.
        const double* widened = read.Samples();  // and as one array afterwards
        for (uint32_t j = 0; j < expected.size(); ++j) ASSERT_EQ(widened[j], expected[j]) << c.what << " at " << j;

        TDigitalAudio written(path.c_str());  // written through before resampling: the doubles road
        // Writing one sample through SampleRef, even with its own value, sends resampling down the
        // path over stored doubles, which must agree as well.
        written.SampleRef(0) = written.Sample(0);
        ASSERT_TRUE(written.ResampleForCore()) << c.what;
        ASSERT_EQ(std::vector<double>(written.Samples(), written.Samples() + written.GetSampleCount()), expected)
            << c.what;
    }
}
