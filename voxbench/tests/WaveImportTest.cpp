// WAV files in and out: accepted formats folded to 16-bit mono, malformed and hostile
// files refused with their codes and an empty editor, the 5-minute cut, and the exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <sys/stat.h>

#include "EditorTestUtil.h"
#include "lipsync/api/SoundFormat.h"
#include "platform/io/ByteWriter.h"

namespace {
using namespace voxtest;
using platform::io::ByteWriter;

// A RIFF WAVE image with a "fmt " chunk of `fmtSize` bytes and a "data" chunk whose
// header claims `claimed` bytes while `data` follows.
std::vector<uint8_t> Wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, std::vector<uint8_t> data,
                          int64_t claimed = -1, uint32_t fmtSize = 16, int64_t align = -1, int64_t avg = -1) {
    ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(0);
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    w.u32(fmtSize);
    const uint16_t block = align >= 0 ? uint16_t(align) : uint16_t(channels * bits / 8);
    std::vector<uint8_t> fmt;
    ByteWriter f;
    f.u16(tag);
    f.u16(channels);
    f.u32(rate);
    f.u32(avg >= 0 ? uint32_t(avg) : rate * block);
    f.u16(block);
    f.u16(bits);
    if (fmtSize >= 40) {
        f.u16(22);
        f.u16(bits);
        f.u32(3);
        f.u16(1);  // the PCM sub-format
        const uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        f.bytes(rest, 14);
    }
    std::vector<uint8_t> body = f.buffer();
    body.resize(fmtSize, 0);
    w.bytes(body.data(), body.size());
    w.bytes("data", 4);
    w.u32(claimed >= 0 ? uint32_t(claimed) : uint32_t(data.size()));
    w.bytes(data.data(), data.size());
    w.patchU32(4, uint32_t(w.size() - 8));
    return w.buffer();
}

std::string Put(const DataRoot& root, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = root.file(name);
    EXPECT_TRUE(platform::io::WriteFileAtomically(path, bytes));
    return path;
}

TEST(VoxBenchImport, MalformedFilesGiveTheirCodesAndAnEmptyEditor) {
    DataRoot root;
    const std::vector<uint8_t> second(16000, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: see `path`
        int result;
        const char* message;  // null: none
    };
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    const std::vector<uint8_t> riffOnly = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    std::vector<uint8_t> noData = Wave(1, 1, 8000, 16, {});
    noData.resize(noData.size() - 8);  // the "data" header gone
    // The format and the rate are checked before the "data" chunk is looked for.
    std::vector<uint8_t> slowNoData = Wave(1, 1, 7999, 16, {});
    slowNoData.resize(slowNoData.size() - 8);
    std::vector<uint8_t> adpcmNoData = Wave(0x11, 1, 8000, 4, {});
    adpcmNoData.resize(adpcmNoData.size() - 8);
    std::vector<uint8_t> cutInFmt = Wave(1, 1, 8000, 16, second);
    cutInFmt.resize(12 + 8 + 10);
    // A chunk between "fmt " and "data" that runs past the end of the file.
    std::vector<uint8_t> brokenChunk = Wave(1, 1, 8000, 16, {});
    brokenChunk.resize(brokenChunk.size() - 8);
    const uint8_t pastEnd[] = {'L', 'I', 'S', 'T', 0x10, 0x27, 0, 0, 1, 2};
    brokenChunk.insert(brokenChunk.end(), std::begin(pastEnd), std::end(pastEnd));
    const Case cases[] = {
        {"truncated after the RIFF header", riffOnly, 7, nullptr},
        {"no channels", Wave(1, 0, 8000, 16, second), 3, "Unsupported wave format, please convert to PCM format."},
        {"24-bit", Wave(1, 1, 8000, 24, second), 3, "Unsupported wave format, please convert to PCM format."},
        {"IMA ADPCM", Wave(0x11, 1, 8000, 4, second), 3, "Unsupported wave format, please convert to PCM format."},
        {"alignment against channels", Wave(1, 2, 8000, 16, second, -1, 16, 2), 3,
         "Unsupported wave format, please convert to PCM format."},
        {"nine channels", Wave(1, 9, 8000, 8, second), 3, "Unsupported wave format, please convert to PCM format."},
        {"7,999 Hz", Wave(1, 1, 7999, 16, second), 13, "Unsupported wave format, sample rate must be between 8K to 48K."},
        {"48,001 Hz", Wave(1, 1, 48001, 16, second), 13,
         "Unsupported wave format, sample rate must be between 8K to 48K."},
        {"empty data", Wave(1, 1, 8000, 16, {}), 9, nullptr},
        {"short fmt", Wave(1, 1, 8000, 16, second, -1, 10), 4, nullptr},
        {"no data chunk", noData, 7, nullptr},
        {"7,999 Hz without a data chunk", slowNoData, 13,
         "Unsupported wave format, sample rate must be between 8K to 48K."},
        {"IMA ADPCM without a data chunk", adpcmNoData, 3, "Unsupported wave format, please convert to PCM format."},
        {"chunk past the end before the data", brokenChunk, 7, nullptr},
        {"cut inside the fmt chunk", cutInFmt, 4, nullptr},
        {"garbage", garbage, 7, nullptr},
    };
    for (const Case& c : cases) {
        MessageBoxes boxes;
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        const std::string path = Put(root, "bad.wav", c.bytes);
        EXPECT_EQ(c.result, editor.ImportWave(path.c_str(), nullptr, 0)) << c.what;
        EXPECT_EQ(0, editor.IsWaveData()) << c.what;
        EXPECT_EQ(0, editor.GetKeyCount()) << c.what;
        EXPECT_EQ(nullptr, editor.GetWaveFormat()) << c.what;
        if (c.message) {
            ASSERT_EQ(1u, boxes.texts.size()) << c.what;
            EXPECT_EQ(c.message, boxes.texts[0]) << c.what;
        } else {
            EXPECT_TRUE(boxes.texts.empty()) << c.what;
        }
    }
    // Paths that are no file to read.
    for (const std::string& path : {root.path(), root.file("missing.wav"), std::string()}) {
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        EXPECT_EQ(1, editor.ImportWave(path.c_str(), nullptr, 0)) << path;
        EXPECT_EQ(0, editor.IsWaveData());
    }
}

// A voice shorter than 64 ms is refused alike by the lip-sync's reader and the editor's
// import, with the same reason. What counts is the sound present: a data size that claims
// more, or zeroed chunk headers after a short "data" chunk, add nothing to it.
TEST(VoxBenchImport, VoicesTooShortAreRefusedByTheLipSyncAndTheEditorAlike) {
    DataRoot root;
    const auto tone = [](size_t bytes) {
        std::vector<uint8_t> data(bytes);
        for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t(i * 29);
        return data;
    };
    // A cut recording: its "data" header claims a second, the file holds 40 samples (5 ms).
    const std::vector<uint8_t> cut = Wave(1, 1, 8000, 16, tone(80), 16000);
    // 48 bytes of sound (3 ms), then a run of zeroed chunk headers where the rest was lost.
    std::vector<uint8_t> zeroedAfter = Wave(1, 1, 8000, 16, tone(48));
    zeroedAfter.resize(zeroedAfter.size() + 4096, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // null: taken
    };
    const Case cases[] = {
        {"2 ms at 8000 Hz", Wave(1, 1, 8000, 16, tone(32)), "is 2 ms long (at least 64 ms is needed)"},
        {"a cut file whose data size claims a second", cut, "is 5 ms long (at least 64 ms is needed)"},
        {"a 48-byte data chunk, then zeroed chunk headers", zeroedAfter, "is 3 ms long (at least 64 ms is needed)"},
        {"39 ms of 8-bit stereo at 22050 Hz", Wave(1, 2, 22050, 8, tone(859 * 2)),
         "is 39 ms long (at least 64 ms is needed)"},
        {"63 ms at 16000 Hz", Wave(1, 1, 16000, 16, tone(1008 * 2)), "is 63 ms long (at least 64 ms is needed)"},
        {"64 ms at 16000 Hz", Wave(1, 1, 16000, 16, tone(1024 * 2)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Put(root, "short.wav", c.bytes);
        const auto saysWhy = [&](const std::string& text) {
            return c.reason ? text.find(c.reason) != std::string::npos : text.empty();
        };
        const std::string analysis = lipsync::SoundFileRefusal(path.c_str());
        EXPECT_TRUE(saysWhy(analysis)) << analysis;
        MessageBoxes boxes;
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        EXPECT_EQ(editor.ImportWave(path.c_str(), nullptr, 0), c.reason ? 9 : 0);
        EXPECT_EQ(editor.IsWaveData(), c.reason ? 0 : 1);
        EXPECT_TRUE(saysWhy(editor.FileError())) << editor.FileError();
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST(VoxBenchImport, AcceptedFormatsEndAs16BitMono) {
    DataRoot root;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t rate;
        std::vector<int16_t> expected;
    };
    // The samples given, then silence to 64 ms, the shortest sound a reader takes.
    const auto sound = [](std::vector<uint8_t> data, uint32_t rate, size_t frameBytes, uint8_t silence = 0) {
        data.resize(size_t(rate) * 64 / 1000 * frameBytes, silence);
        return data;
    };
    // 8-bit stereo: the mean of the channels, (value - 128) x 256; truncated toward zero.
    const std::vector<uint8_t> eightStereo = sound({128, 128, 255, 0, 130, 129, 0, 1}, 8000, 2, 128);
    // 16-bit stereo frames (1, -2) and (-3, 0) give 0 (-1/2 toward zero) and -1.
    const std::vector<uint8_t> sixteenStereo = sound({1, 0, 0xFE, 0xFF, 0xFD, 0xFF, 0, 0}, 48000, 4);
    std::vector<uint8_t> riffSizeZero = Wave(1, 1, 8000, 16, sound({9, 0, 10, 0}, 8000, 2));
    std::fill(riffSizeZero.begin() + 4, riffSizeZero.begin() + 8, 0);
    std::vector<uint8_t> listFirst = Wave(1, 1, 8000, 16, sound({11, 0, 12, 0}, 8000, 2));
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    listFirst.insert(listFirst.begin() + 12, std::begin(list), std::end(list));
    listFirst[4] = uint8_t(listFirst.size() - 8);
    const Case cases[] = {
        {"8-bit stereo 8000 Hz", Wave(1, 2, 8000, 8, eightStereo), 8000, {0, -128, 384, -32640}},
        {"16-bit stereo 48000 Hz", Wave(1, 2, 48000, 16, sixteenStereo), 48000, {0, -1}},
        {"16-bit mono 22050 Hz", Wave(1, 1, 22050, 16, sound({5, 0, 6, 0}, 22050, 2)), 22050, {5, 6}},
        {"extensible 16-bit mono", Wave(0xFFFE, 1, 16000, 16, sound({7, 0, 8, 0}, 16000, 2), -1, 40), 16000, {7, 8}},
        {"RIFF size left 0 by a streaming writer", riffSizeZero, 8000, {9, 10}},
        {"odd chunk with its pad byte before the format", listFirst, 8000, {11, 12}},
    };
    for (const Case& c : cases) {
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        const std::string path = Put(root, "good.wav", c.bytes);
        ASSERT_EQ(0, editor.ImportWave(path.c_str(), nullptr, 0)) << c.what;
        const WAVEFORMATEX* f = editor.GetWaveFormat();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(1, f->wFormatTag);
        EXPECT_EQ(1, f->nChannels);
        EXPECT_EQ(16, f->wBitsPerSample);
        EXPECT_EQ(c.rate, f->nSamplesPerSec);
        EXPECT_EQ(c.rate * 2, f->nAvgBytesPerSec);
        EXPECT_EQ(18, f->cbSize);
        std::vector<int16_t> got(editor.GetSampleBytes() / 2);
        std::memcpy(got.data(), editor.GetSamples(), got.size() * 2);
        EXPECT_EQ(got.size(), size_t(c.rate) * 64 / 1000) << c.what;
        got.resize(std::min(got.size(), c.expected.size()));
        EXPECT_EQ(c.expected, got) << c.what;
        EXPECT_EQ(1, editor.IsChanged());
        // No analysis: a key at each end (one key for a voice under a ms).
        const int end = int(editor.TotalTime());
        ASSERT_EQ(end > 0 ? 2 : 1, editor.GetKeyCount()) << c.what;
        EXPECT_EQ(0, editor.GetKeys()[0].time);
        EXPECT_EQ(end, editor.GetKeys()[editor.GetKeyCount() - 1].time);
    }
}

// Samples are folded as they are read, in pieces that need not end on a whole frame; a cut
// import folds only what is kept.
TEST(VoxBenchImport, FoldingWhileReadingKeepsEveryFrame) {
    DataRoot root;
    MessageBoxes boxes;
    struct Case {
        uint16_t bits, channels;
        uint32_t rate;
        size_t frames;
        size_t keptFrames;
    } cases[] = {
        {16, 3, 8000, 5000, 5000},  // 6-byte frames: pieces of 8,192 bytes split them
        {8, 5, 11025, 4001, 4001},  // 5-byte frames
        {16, 2, 22050, 9000, 9000},
        {8, 2, 8000, 360 * 8000, 300 * 8000},  // six minutes, cut to five
    };
    for (const Case& c : cases) {
        // Channel k of frame i holds a value whose sign and size vary with i and k, so the
        // mean truncates toward zero both ways.
        auto value = [&](size_t i, unsigned k) -> int32_t {
            const int32_t v = int32_t((i * 7919 + k * 104729) % 65536) - 32768;
            return c.bits == 8 ? (v >> 8) + 128 : v;
        };
        std::vector<uint8_t> data;
        data.reserve(c.frames * c.channels * c.bits / 8);
        for (size_t i = 0; i < c.frames; ++i)
            for (unsigned k = 0; k < c.channels; ++k) {
                const int32_t v = value(i, k);
                data.push_back(uint8_t(v & 0xFF));
                if (c.bits == 16) data.push_back(uint8_t((v >> 8) & 0xFF));
            }
        const std::string path = WriteWav(root.file("fold.wav"), platform::wave::MakePcmFormat(c.rate, c.bits, c.channels), data);
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        ASSERT_EQ(0, editor.ImportWave(path.c_str(), nullptr, 0)) << c.channels << " channels";
        ASSERT_EQ(c.keptFrames * 2, editor.GetSampleBytes()) << c.channels << " channels";
        EXPECT_EQ(c.rate * 2, editor.GetWaveFormat()->nAvgBytesPerSec);
        const auto* got = reinterpret_cast<const int16_t*>(editor.GetSamples());
        size_t wrong = 0;
        for (size_t i = 0; i < c.keptFrames; ++i) {
            int32_t sum = 0;
            for (unsigned k = 0; k < c.channels; ++k) sum += c.bits == 8 ? (value(i, k) - 128) * 256 : value(i, k);
            if (got[i] != int16_t(sum / int32_t(c.channels)) && wrong++ < 3)
                ADD_FAILURE() << c.channels << " channels, frame " << i << ": " << got[i];
        }
        EXPECT_EQ(0u, wrong) << c.channels << " channels";
    }
}

TEST(VoxBenchImport, SixMinutesAreCutToFiveAndTheCutPartIsAnalysed) {
    DataRoot root;
    TableEngine engine;
    engine.targets = {{{0.0, 0.5}, {1.0, 0.5}}, {{0.0, 0.2}}, {{0.0, 0.1}}};
    FakeEngine fake(engine);
    MessageBoxes boxes;
    const std::string path = WriteWav(root.file("long.wav"), platform::wave::MakePcmFormat(22050, 16, 1),
                                      std::vector<uint8_t>(size_t(360) * 44100, 3));
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    ASSERT_EQ(0, editor.ImportWave(path.c_str(), nullptr, 1));
    EXPECT_EQ(13230000u, editor.GetSampleBytes());
    EXPECT_EQ(300000, editor.GetTotalTime());
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("Audio data cannot exceed 5 minutes, some data loss will occur.", boxes.texts[0]);
    std::string analysed;
    for (const std::string& call : fake.calls())
        if (call.rfind("analyze ", 0) == 0) analysed = call.substr(8);
    EXPECT_EQ("__qvazp.wav", std::filesystem::path(analysed).filename().string());
    EXPECT_FALSE(std::filesystem::exists(analysed)) << "deleted after the analysis";
    EXPECT_EQ("Action 2", editor.events.back());
    EXPECT_EQ(2, editor.GetKeyCount());
}

TEST(VoxBenchExport, AnEmptyEditorWritesOneSecondOfSilence) {
    DataRoot root;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    const std::string path = root.file("empty.wav");
    ASSERT_EQ(0, editor.ExportWave(path.c_str()));
    platform::wave::WavData wav;
    ASSERT_TRUE(platform::wave::ReadWavFile(path, wav));
    EXPECT_EQ(22050u, wav.format.nSamplesPerSec);
    EXPECT_EQ(16, wav.format.wBitsPerSample);
    EXPECT_EQ(1, wav.format.nChannels);
    EXPECT_EQ(std::vector<uint8_t>(44100, 0), wav.data);
    ASSERT_NE(nullptr, editor.GetWaveFormat());
    EXPECT_EQ(22050u, editor.GetWaveFormat()->nSamplesPerSec);
}

TEST(VoxBenchExport, StandardRatesTakeTheNearestEarlierFrame) {
    DataRoot root;
    struct Case {
        uint32_t rate, standard;
    } cases[] = {{8000, 8000}, {16000, 11025}, {22050, 22050}, {32000, 22050}, {48000, 44100}};
    for (const Case& c : cases) {
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        const std::vector<int16_t> source = Ramp(c.rate / 10, 13);
        editor.SetWave(source, c.rate);
        const std::string path = root.file("standard.wav");
        ASSERT_EQ(0, editor.ExportStandardWave(path.c_str()));
        platform::wave::WavData wav;
        ASSERT_TRUE(platform::wave::ReadWavFile(path, wav));
        EXPECT_EQ(c.standard, wav.format.nSamplesPerSec) << c.rate;
        const size_t frames = wav.data.size() / 2;
        EXPECT_EQ((uint64_t(source.size()) * 2 * c.standard / c.rate + 1) / 2, frames) << c.rate;
        for (size_t j = 0; j < frames; ++j) {
            int16_t s;
            std::memcpy(&s, wav.data.data() + 2 * j, 2);
            ASSERT_EQ(source[std::min<size_t>(j * c.rate / c.standard, source.size() - 1)], s) << c.rate << " " << j;
        }
        EXPECT_EQ(c.rate, editor.GetWaveFormat()->nSamplesPerSec) << "the editor's own wave stays";
    }
}

}  // namespace

namespace {

// The editor takes a WAV as every other reader of WAV files does: a file cut short (its
// "data" chunk claims more than is there, up to 0xFFFFFFFF) gives the samples it holds, a
// byte rate field that disagrees with the format (0 among them) is made to agree.
TEST(VoxBenchImport, CutFilesAndStrayByteRatesAreTakenAsTheWavReaderTakesThem) {
    DataRoot root;
    const std::vector<uint8_t> samples(1600, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"data chunk claims more than the file holds", Wave(1, 1, 8000, 16, samples, 16000)},
        {"data size 0xFFFFFFFF (a recorder that stopped early)", Wave(1, 1, 8000, 16, samples, 0xFFFFFFFF)},
        {"byte rate 0", Wave(1, 1, 8000, 16, samples, -1, 16, -1, 0)},
        {"byte rate 1234", Wave(1, 1, 8000, 16, samples, -1, 16, -1, 1234)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxes boxes;
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        const std::string path = Put(root, "taken.wav", c.bytes);
        platform::wave::WavData read;
        std::string why;
        ASSERT_TRUE(platform::wave::ReadWavFile(path, read, &why)) << why;
        ASSERT_EQ(0, editor.ImportWave(path.c_str(), nullptr, 0)) << editor.FileError();
        EXPECT_EQ(size_t(editor.GetSampleBytes()), read.data.size());
        EXPECT_EQ(16000u, editor.GetWaveFormat()->nAvgBytesPerSec);
        EXPECT_EQ(editor.GetTotalTime(), 100);
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// What is not a regular file is refused at once: a FIFO (which nobody writes) for the import
// and the script load, a folder as the target of an export.
TEST(VoxBenchImport, AFifoOrAFolderIsRefusedAtOnce) {
    voxtest::DataRoot root;
    voxtest::MessageBoxes boxes;
    const std::string fifo = root.file("pipe.wav");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    voxtest::TestEditor editor;
    editor.ApplyWindow(nullptr);
    EXPECT_EQ(1, editor.ImportWave(fifo.c_str(), nullptr, 0));
    EXPECT_EQ(1, editor.LoadTPS(fifo.c_str()));
    editor.SetWave(voxtest::Ramp(800), 8000);
    const std::string folder = root.file("folder.wav");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(2, editor.ExportWave(folder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
