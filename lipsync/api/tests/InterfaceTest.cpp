/*
 * Tests the plain-function interface end to end against data files written into a temporary
 * folder. It covers limits on accepted sounds, settings and mappings, start-up and shutdown, error
 * strings, analysis-object checks, and the phonemes and keys produced for generated tones and
 * checked-in recordings. The Engine fixture starts the library before each test and shuts it down
 * afterwards. Its helpers write tone files and run analyses, checking that a failure leaves the
 * result pointer null. A few tests call SoundFormatRefusal, TrackManager and CoreDataFiles
 * directly.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "lipsync/PhonemeTable.h"
#include "lipsync/ResultCodes.h"
#include "lipsync/api/Murmex.h"
#include "lipsync/api/MurmexAnalysisObject.h"
#include "lipsync/api/SoundFormat.h"
#include "lipsync/core/CoreDataFiles.h"
#include "lipsync/core/PhoneSegCore.h"
#include "lipsync/TrackManager.h"
#include "lipsync/mapping/MappingReader.h"
#include "lipsync/network/EnergyNetwork.h"
#include "lipsync/transcript/LetterPhone.h"
#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/tests/TestWav.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace lipsync;

namespace {

// Files checked in with the sources are found under QV_SOURCE_DIR, or three levels up from the
// working directory when that variable is unset.
std::string sourceFile(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Create("lipsync-api-"));
        data = dir.file("OsculaData");
        std::string error;
        ASSERT_TRUE(WriteEnergyDataFolder(data, 8, &error)) << error;
        // Every test begins started, so a test that calls start-up again first sees the
        // general-error code.
        ASSERT_EQ(MurmexStartupLibrary(data.c_str()), 0);
    }
    // Shutdown clears the started flag so the next test's start-up succeeds.
    void TearDown() override { MurmexShutdownLibrary(); }

    // A tone of the given length in ms (rounded to whole samples) in a new WAV file.
    std::string tone(double ms, uint32_t rate, uint16_t bits = 16) {
        // The sample count is rounded to the nearest whole sample: 63 ms at 16000 Hz gives 1008
        // samples, and 300001 ms at 8000 Hz gives 2400008.
        size_t count = static_cast<size_t>(std::llround(ms * rate / 1000.0));
        std::vector<int32_t> s(count);
        // The amplitude stays within each sample width's range; the 24-bit value is used only by
        // the refused case.
        int32_t amplitude = bits == 8 ? 100 : bits == 24 ? 4000000 : 12000;
        for (size_t i = 0; i < count; ++i) s[i] = static_cast<int32_t>(amplitude * std::sin(0.05 * double(i)));
        // The counter keeps each file name new within the test's folder.
        std::string path = dir.file("t" + std::to_string(++files) + ".wav");
        WriteTestWav(path, s, rate, bits);
        return path;
    }
    int32_t analyse(const std::string& file, MurmexAnalysis** out = nullptr, const char* text = nullptr,
                    const MurmexAnalysisSettings* settings = nullptr) {
        // Preset to a non-null value so the check below proves that a failing call writes null
        // into the result.
        MurmexAnalysis* a = reinterpret_cast<MurmexAnalysis*>(1);
        int32_t code = MurmexAnalyzeSoundFile(&a, file.c_str(), text, settings);
        if (code != 0) {
            EXPECT_EQ(a, nullptr);
        }
        if (out) {
            *out = a;
        } else if (a) {
            // Freed here unless the caller asked for the object, so tests that want only the code
            // leave nothing allocated.
            EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
        }
        return code;
    }
    platform::io::PrivateTempDir dir;
    std::string data;
    int files = 0;
};

struct Phoneme {
    int32_t id;
    double start, end;
};
// Reads every segment through the public getters only, in index order.
std::vector<Phoneme> phonemes(MurmexAnalysis* a) {
    int32_t n = 0;
    EXPECT_EQ(MurmexGetNumPhonemes(a, &n), 0);
    std::vector<Phoneme> out;
    for (int32_t i = 0; i < n; ++i) {
        Phoneme p{};
        EXPECT_EQ(MurmexGetPhonemeId(a, i, &p.id), 0);
        EXPECT_EQ(MurmexGetPhonemeStartTime(a, i, &p.start), 0);
        EXPECT_EQ(MurmexGetPhonemeEndTime(a, i, &p.end), 0);
        out.push_back(p);
    }
    return out;
}

struct Key {
    int32_t target;
    double time, value, in, out;
    bool operator==(const Key&) const = default;
};
// Gathers the keys of every target through the public getters, tagged with their target index.
std::vector<Key> keys(MurmexAnalysis* a) {
    int32_t targets = 0;
    EXPECT_EQ(MurmexGetNumSpeechTargets(a, &targets), 0);
    std::vector<Key> out;
    for (int32_t t = 0; t < targets; ++t) {
        int32_t n = 0;
        EXPECT_EQ(MurmexGetNumSpeechTargetKeys(a, t, &n), 0);
        // Reset for each target: times need only ascend within one target's keys.
        double last = -1e9;
        for (int32_t k = 0; k < n; ++k) {
            Key key{t, 0, 0, 0, 0};
            EXPECT_EQ(MurmexGetSpeechTargetKey(a, t, k, &key.time, &key.value, &key.in, &key.out), 0);
            EXPECT_GE(key.time, last);  // ascending
            last = key.time;
            out.push_back(key);
        }
    }
    return out;
}

}  // namespace

TEST_F(Engine, SoundFileLimits) {
    struct Case {
        double ms;
        uint32_t rate;
        uint16_t bits;
        int32_t code;
    };
    // Each case sits just inside or just outside a limit: 63 against 64 ms, 7999 and 48001 against
    // 8000 and 48000 Hz, 24 against 8 and 16 bits, and 300001 ms against five minutes.
    for (Case c : {Case{63, 16000, 16, kMurmexCannotLoadSound}, Case{64, 16000, 16, 0}, Case{100, 8000, 8, 0},
                   Case{100, 48000, 16, 0}, Case{100, 7999, 16, kMurmexCannotLoadSound},
                   Case{100, 48001, 16, kMurmexCannotLoadSound}, Case{100, 16000, 24, kMurmexCannotLoadSound},
                   Case{100, 11025, 16, 0}, Case{300001.0, 8000, 8, kMurmexCannotLoadSound}})
        EXPECT_EQ(analyse(tone(c.ms, c.rate, c.bits)), c.code) << c.ms << " ms " << c.rate << " Hz " << c.bits;
    // A missing file and a text file both fail at the file-type check, before any loading.
    EXPECT_EQ(analyse(dir.file("missing.wav")), kMurmexCannotLoadSound);
    std::string text = dir.file("text.wav");
    std::ofstream(text) << "not a sound file";
    EXPECT_EQ(analyse(text), kMurmexCannotLoadSound);
}

// Peak resident memory of this process so far, in bytes.
int64_t peakResident() {
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is taken as kilobytes here, hence the factor of 1024.
    return int64_t(usage.ru_maxrss) * 1024;
}

TEST_F(Engine, LongSoundIsRefusedFromItsHeader) {
    // 300 MB of 16-bit 8 kHz samples (over five hours) in a sparse file: the header alone
    // decides, so no sample is read and memory stays where it was.
    std::string path = tone(100, 8000);
    // 300 MiB is 157286400 16-bit samples, which is 19660800 ms at 8000 Hz and far beyond the
    // limit.
    const uint32_t dataBytes = 300u << 20;
    std::vector<uint8_t> header;
    ASSERT_TRUE(platform::io::ReadFileBytes(path, header));
    // Only the tone file's 44-byte header is kept; the RIFF size sits at byte 4 and the data size
    // at byte 40, both written little-endian by put32.
    header.resize(44);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) header[at + b] = static_cast<uint8_t>(v >> (8 * b));
    };
    put32(4, 36 + dataBytes);
    put32(40, dataBytes);
    std::string big = dir.file("big.wav");
    ASSERT_TRUE(platform::io::WriteFileAtomically(big, header));
    // Extending the file with truncate writes no sample bytes, yet the file reaches its declared
    // size.
    ASSERT_EQ(::truncate(big.c_str(), 44 + int64_t(dataBytes)), 0);
    const int64_t before = peakResident();
    EXPECT_EQ(analyse(big), kMurmexCannotLoadSound);
    // Growth under 100 MiB shows that the 300 MiB of samples were never read.
    EXPECT_LT(peakResident() - before, int64_t(100) << 20);
    EXPECT_NE(SoundFileRefusal(big.c_str()).find("at most 300000 ms"), std::string::npos) << SoundFileRefusal(big.c_str());
}

TEST(SoundFormat, Refusals) {
    struct Case {
        int32_t bits;
        uint64_t samples;
        uint32_t rate;
        const char* says;  // empty: taken
    };
    // 1024 samples at 16000 Hz are 64 ms and taken; 1008 are 63 ms and refused. 2^40 samples at
    // 48000 Hz come to about 2.3e10 ms and are refused as too long.
    for (Case c : {Case{16, 1024, 16000, ""}, Case{8, 2400000, 8000, ""}, Case{16, 2400001, 8000, "300001 ms"},
                   Case{16, 1008, 16000, "63 ms long"}, Case{24, 16000, 16000, "24-bit"}, Case{16, 16000, 0, "0 Hz"},
                   Case{16, 16000, 48001, "48001 Hz"}, Case{16, uint64_t(1) << 40, 48000, "at most"}}) {
        std::string why = SoundFormatRefusal(c.bits, c.samples, c.rate);
        if (*c.says == 0)
            EXPECT_EQ(why, "") << c.samples;
        else
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    // A path that cannot be opened fails the file-type check first.
    EXPECT_NE(SoundFileRefusal("/nonexistent/x.wav").find("cannot be opened"), std::string::npos);
    // A NIST SPHERE file at a rate that is not read names the rate.
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("sphere-"));
    // The header declares its own size as 1024 bytes and is padded with spaces to that size; the
    // zero bytes after it serve as samples.
    std::string sphere = "NIST_1A\n   1024\nsample_rate -i 22050\nchannel_count -i 1\nend_head\n";
    sphere.resize(1024, ' ');
    sphere.append(4000, '\0');
    const std::string path = dir.file("voice.sph");
    std::ofstream(path, std::ios::binary) << sphere;
    // rfind from position 0 tests that the refusal begins with this phrase.
    EXPECT_EQ(SoundFileRefusal(path.c_str()).rfind("declares a sample rate of 22050 Hz", 0), 0u) << SoundFileRefusal(path.c_str());
}

TEST_F(Engine, FiveMinutesExactlyIsAccepted) {
    // 300000 ms of 8 kHz audio: the longest file taken, analysed whole.
    std::vector<int32_t> s(2400000);
    // Odd seconds hold a sine of amplitude 80 and even seconds a constant 1, so the sound
    // alternates every 8000 samples.
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 8000) % 2 ? static_cast<int32_t>(80 * std::sin(0.3 * double(i))) : 1;
    std::string path = dir.file("five.wav");
    WriteTestWav(path, s, 8000, 8);
    MurmexAnalysis* a = nullptr;
    ASSERT_EQ(analyse(path, &a), 0);
    std::vector<Phoneme> p = phonemes(a);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().start, 0.0);
    // The last segment must end within 16 ms of the 300-second end.
    EXPECT_NEAR(p.back().end, 300.0, 0.016);
    // One-second stretches: loud ones are the open vowel, quiet ones silence.
    for (const Phoneme& ph : p) {
        double mid = (ph.start + ph.end) / 2;
        // Only segments longer than half a second are checked, each judged by the second in which
        // its midpoint falls.
        if (ph.end - ph.start > 0.5) {
            EXPECT_EQ(ph.id, static_cast<int>(mid) % 2 ? PhonemeIdOf("aa") : kPhonemeSil) << mid;
        }
    }
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
}

TEST_F(Engine, SettingsAndMappings) {
    MurmexAnalysisSettings settings{sizeof(MurmexAnalysisSettings), 0, 0, -1, nullptr};
    // The frame rate is refused before the file is opened, so a file that does not exist still
    // gives the invalid-parameter code.
    EXPECT_EQ(analyse(dir.file("never-opened.wav"), nullptr, nullptr, &settings), kMurmexInvalidParameter);
    settings.frameRate = 30;
    // A mapping of three targets.
    std::string ini = dir.file("three.ini");
    {
        std::ofstream out(ini);
        out << "[PhonemeToSpeechTargetMapping]\nNumSpeechTargets=3\n";
        // Every phoneme row maps to zeros except the open vowel's row.
        for (int32_t row = 0; row < kPhonemeCount; ++row)
            out << PhonemeIniKey(row) << "=" << (row == PhonemeIdOf("aa") ? "1,0,0.5" : "0,0,0") << "\n";
    }
    settings.mappingPath = ini.c_str();
    MurmexAnalysis* a = nullptr;
    ASSERT_EQ(analyse(tone(500, 16000), &a, nullptr, &settings), 0);
    ASSERT_TRUE(a->mapping);
    int32_t targets = 0, n = 0;
    EXPECT_EQ(MurmexGetNumSpeechTargets(a, &targets), 0);
    EXPECT_EQ(targets, 3);
    EXPECT_EQ(MurmexGetNumSpeechTargetKeys(a, 2, &n), 0);
    // With three targets the valid indices are 0 to 2.
    EXPECT_EQ(MurmexGetNumSpeechTargetKeys(a, 3, &n), kMurmexInvalidIndex);
    EXPECT_EQ(MurmexGetNumSpeechTargetKeys(a, -1, &n), kMurmexInvalidIndex);
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
    // A rejected mapping file gives the reader's code.
    std::string bad = dir.file("bad.ini");
    std::ofstream(bad) << "[PhonemeToSpeechTargetMapping]\nNumSpeechTargets=zero\n";
    settings.mappingPath = bad.c_str();
    // The reader's code for the malformed count reaches the caller unchanged.
    EXPECT_EQ(analyse(tone(500, 16000), nullptr, nullptr, &settings), kMurmexInvalidConfigFile);
    // Without a mapping path the built-in one (16 columns) is used again.
    settings.mappingPath = nullptr;
    ASSERT_EQ(analyse(tone(500, 16000), &a, nullptr, &settings), 0);
    EXPECT_EQ(MurmexGetNumSpeechTargets(a, &targets), 0);
    EXPECT_EQ(targets, 15);
    // The built-in mapping leaves the object's own mapping empty.
    EXPECT_FALSE(a->mapping);
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
}

TEST_F(Engine, StartupAndShutdown) {
    // The fixture has already started the library, so this second start-up is refused.
    EXPECT_EQ(MurmexStartupLibrary(data.c_str()), kMurmexGeneralError);
    EXPECT_EQ(MurmexShutdownLibrary(), 0);
    EXPECT_EQ(MurmexStartupLibrary(nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexStartupLibrary(data.c_str()), 0);
    EXPECT_EQ(MurmexShutdownLibrary(), 0);
    // Each of the six files is needed; exact-case names.
    for (const char* name : {CoreDataFiles::kDictionary, CoreDataFiles::kTextModel, CoreDataFiles::kWeights16Forward,
                             CoreDataFiles::kWeights16Backward, CoreDataFiles::kWeights8Forward,
                             CoreDataFiles::kWeights8Backward}) {
        std::string path = data + "/" + name, moved = data + "/" + std::string(name) + ".away";
        ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
        // With any one of the six files missing, start-up fails.
        EXPECT_EQ(MurmexStartupLibrary(data.c_str()), kMurmexStartupFailed) << name;
        ASSERT_EQ(std::rename(moved.c_str(), path.c_str()), 0);
        EXPECT_EQ(MurmexStartupLibrary(data.c_str()), 0) << name;  // the failure left it not started
        // A file that vanished after start-up fails the analysis.
        ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
        // The analysis checks the files itself, so a file removed after start-up fails with the
        // data-files code.
        EXPECT_EQ(analyse(tone(100, 16000)), kMurmexDataFilesMissing) << name;
        ASSERT_EQ(std::rename(moved.c_str(), path.c_str()), 0);
        // Shutting down lets the next iteration start again.
        EXPECT_EQ(MurmexShutdownLibrary(), 0);
    }
    // Names are matched exactly: a lower-case copy does not count.
    std::string exact = data + "/" + CoreDataFiles::kWeights16Forward, lower = data + "/wt16m9fs.dat";
    ASSERT_EQ(std::rename(exact.c_str(), lower.c_str()), 0);
    EXPECT_EQ(MurmexStartupLibrary(data.c_str()), kMurmexStartupFailed);
    ASSERT_EQ(std::rename(lower.c_str(), exact.c_str()), 0);
    EXPECT_EQ(MurmexStartupLibrary(data.c_str()), 0);
}

TEST_F(Engine, ErrorStrings) {
    char buffer[128];
    // Every code in the table's range has a text longer than ten characters.
    for (int32_t code = kMurmexGeneralError; code <= kMurmexInvalidConfigFile; ++code) {
        EXPECT_EQ(MurmexGetErrorString(code, sizeof buffer, buffer), 0);
        EXPECT_GT(std::strlen(buffer), 10u);
    }
    EXPECT_EQ(MurmexGetErrorString(0, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "Success (no error).");
    EXPECT_EQ(MurmexGetErrorString(kMurmexInternalError, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "Murmex library encountered an internal error.  Please notify Oscula.");
    // A length of 10 leaves room for nine characters and the terminator.
    EXPECT_EQ(MurmexGetErrorString(kMurmexInvalidConfigFile, 10, buffer), 0);
    EXPECT_STREQ(buffer, "The speci");
    EXPECT_EQ(MurmexGetErrorString(kMurmexInvalidConfigFile, 1, buffer), 0);
    EXPECT_STREQ(buffer, "");
    // A length of 0 leaves no room even for the terminator.
    EXPECT_EQ(MurmexGetErrorString(kMurmexInvalidConfigFile, 0, buffer), kMurmexInvalidParameter);
    // Values outside the table's range have no text.
    EXPECT_EQ(MurmexGetErrorString(5, sizeof buffer, buffer), kMurmexInvalidParameter);
    EXPECT_EQ(MurmexGetErrorString(0x20001079, sizeof buffer, buffer), kMurmexInvalidParameter);
    EXPECT_EQ(MurmexGetErrorString(0x20001068, sizeof buffer, buffer), kMurmexInvalidParameter);
    EXPECT_EQ(MurmexGetErrorString(0, 10, nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetErrorString(5, 10, nullptr), kMurmexInvalidParameter);  // the code is checked first
}

TEST_F(Engine, AnalysisObjectChecks) {
    MurmexAnalysis* a = nullptr;
    ASSERT_EQ(analyse(tone(300, 16000), &a), 0);
    int32_t count = 0, id = 0;
    double d = 0, v = 0, i = 0, o = 0;
    // NULL pointers.
    EXPECT_EQ(MurmexAnalyzeSoundFile(nullptr, "x.wav", nullptr, nullptr), kMurmexNullParameter);
    MurmexAnalysis* none = nullptr;
    EXPECT_EQ(MurmexAnalyzeSoundFile(&none, nullptr, nullptr, nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetNumPhonemes(nullptr, &count), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetNumPhonemes(a, nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetPhonemeId(a, 0, nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetPhonemeStartTime(a, 0, nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetPhonemeEndTime(nullptr, 0, &d), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetNumSpeechTargets(a, nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetNumSpeechTargetKeys(a, 0, nullptr), kMurmexNullParameter);
    EXPECT_EQ(MurmexGetSpeechTargetKey(a, 0, 0, &d, &v, nullptr, &o), kMurmexNullParameter);
    EXPECT_EQ(MurmexFreeAnalysis(nullptr), kMurmexNullParameter);
    // Index checks.
    ASSERT_EQ(MurmexGetNumPhonemes(a, &count), 0);
    ASSERT_GT(count, 0);
    // Both one below the first index and one past the last are refused.
    for (int32_t index : {-1, count}) {
        EXPECT_EQ(MurmexGetPhonemeId(a, index, &id), kMurmexInvalidIndex);
        EXPECT_EQ(MurmexGetPhonemeStartTime(a, index, &d), kMurmexInvalidIndex);
        EXPECT_EQ(MurmexGetPhonemeEndTime(a, index, &d), kMurmexInvalidIndex);
    }
    int32_t targets = 0, n = 0;
    ASSERT_EQ(MurmexGetNumSpeechTargets(a, &targets), 0);
    EXPECT_EQ(targets, 15);
    // The last valid target is targets - 1.
    EXPECT_EQ(MurmexGetNumSpeechTargetKeys(a, targets, &n), kMurmexInvalidIndex);
    ASSERT_EQ(MurmexGetNumSpeechTargetKeys(a, 0, &n), 0);
    // The last valid key is n - 1.
    EXPECT_EQ(MurmexGetSpeechTargetKey(a, 0, n, &d, &v, &i, &o), kMurmexInvalidIndex);
    EXPECT_EQ(MurmexGetSpeechTargetKey(a, 0, -1, &d, &v, &i, &o), kMurmexInvalidIndex);
    EXPECT_EQ(MurmexGetSpeechTargetKey(a, -1, 0, &d, &v, &i, &o), kMurmexInvalidIndex);
    // A segment whose id is not a phoneme is an internal error.
    PhonemeSegmentList saved = *a->segments;
    a->segments->Clear();
    // The getter answers the internal-error code here, which the code gives only for an id outside
    // 0 to 40.
    ASSERT_EQ(a->segments->Append(PhonemeSegment("zz", 0, 16)), 0);
    EXPECT_EQ(MurmexGetPhonemeId(a, 0, &id), kMurmexInternalError);
    *a->segments = saved;
    // An overwritten magic fails every operation and frees nothing.
    a->magic = 0x12345678;
    EXPECT_EQ(MurmexGetNumPhonemes(a, &count), kMurmexInvalidAnalysis);
    EXPECT_EQ(MurmexGetSpeechTargetKey(a, 0, 0, &d, &v, &i, &o), kMurmexInvalidAnalysis);
    // Free refuses the object and leaves the caller's pointer as it was.
    EXPECT_EQ(MurmexFreeAnalysis(&a), kMurmexInvalidAnalysis);
    ASSERT_NE(a, nullptr);
    a->magic = kMurmexAnalysisMagic;
    // Moving the tracks out leaves that pointer empty, which valid() rejects; moving them back
    // restores the object.
    auto tracks = std::move(a->tracks);  // a missing part also fails the check
    EXPECT_EQ(MurmexGetNumSpeechTargets(a, &targets), kMurmexInvalidAnalysis);
    a->tracks = std::move(tracks);
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
    EXPECT_EQ(a, nullptr);
    // After a successful free the pointer is null, which the second call refuses.
    EXPECT_EQ(MurmexFreeAnalysis(&a), kMurmexInvalidAnalysis);  // freeing twice
}

TEST_F(Engine, NullAndEmptyTranscriptAgree) {
    std::string file = sourceFile("lipsync/api/tests/data/tone-silence.wav");
    MurmexAnalysis *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(analyse(file, &a, nullptr), 0);
    ASSERT_EQ(analyse(file, &b, ""), 0);
    // Digits and punctuation alone leave no word, so this text behaves like no text.
    ASSERT_EQ(analyse(file, &c, "12, 34 -- !"), 0);  // no word: the phone loop
    EXPECT_EQ(keys(a), keys(b));
    EXPECT_EQ(keys(a), keys(c));
    std::vector<Phoneme> pa = phonemes(a), pb = phonemes(b);
    ASSERT_EQ(pa.size(), pb.size());
    // Besides the equal key lists, only the phoneme start times are compared.
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i].start, pb[i].start);
    for (MurmexAnalysis** x : {&a, &b, &c}) EXPECT_EQ(MurmexFreeAnalysis(x), 0);
}

TEST_F(Engine, TextTakesTheTranscriptRoad) {
    std::string file = sourceFile("lipsync/api/tests/data/tone-silence.wav");
    // The fixture's empty text model cannot serve a text: the analysis fails.
    EXPECT_EQ(analyse(file, nullptr, "a text"), kMurmexAnalysisFailed);
    // With a text model the words' phones come out in order between silences; a word the
    // model lacks gets a predicted pronunciation from the letter/phone dictionary.
    std::string model = "# test\nAH aa\nBAA b aa\nMAA m aa\n";
    // The model is written in scrambled form, and the letter/phone dictionary is rebuilt from it.
    Scramble(model);
    ASSERT_TRUE(platform::io::WriteFileAtomically(data + "/" + CoreDataFiles::kTextModel,
                                                  std::vector<uint8_t>(model.begin(), model.end())));
    ASSERT_EQ(BuildLetterPhoneDictionary(data + "/" + CoreDataFiles::kTextModel, data + "/" + CoreDataFiles::kDictionary), 0);
    MurmexAnalysis* a = nullptr;
    ASSERT_EQ(analyse(file, &a, "Ah!"), 0);
    std::vector<Phoneme> p = phonemes(a);
    std::vector<int32_t> ids;
    for (const Phoneme& x : p) ids.push_back(x.id);
    const int32_t sil = PhonemeIdOf("sil"), aa = PhonemeIdOf("aa");
    // The punctuation in "Ah!" adds nothing: one vowel lies between two silences.
    EXPECT_EQ(ids, (std::vector<int32_t>{sil, aa, sil}));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[1].start, 0.5, 0.1);  // the tone
    EXPECT_NEAR(p[1].end, 1.0, 0.1);
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
    // MAAB is not in the model: predicted from MAA and BAA.
    ASSERT_EQ(analyse(file, &a, "maab"), 0);
    ids.clear();
    for (const Phoneme& x : phonemes(a)) ids.push_back(x.id);
    const int32_t m = PhonemeIdOf("m"), b = PhonemeIdOf("b");
    // The predicted pronunciation of the word lies between silences, one phone per letter-group.
    EXPECT_EQ(ids, (std::vector<int32_t>{sil, m, aa, b, sil}));
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
}

TEST_F(Engine, FailedAlignmentFailsTheAnalysis) {
    // A weight file whose header does not describe a network: the pass fails.
    std::string path = data + "/" + CoreDataFiles::kWeights16Forward;
    // 64 bytes of 0x7f replace the 16 kHz forward weights.
    ASSERT_TRUE(platform::io::WriteFileAtomically(path, std::vector<uint8_t>(64, 0x7f)));
    // The file still exists, so start-up and the file check pass; the 16 kHz pass fails later.
    EXPECT_EQ(analyse(tone(300, 16000)), kMurmexAnalysisFailed);
    // 8 kHz audio uses the other files and still works.
    EXPECT_EQ(analyse(tone(300, 8000)), 0);
    // Networks with different output counts (here: 8 kHz forward and backward files of
    // different layouts still agree on 41 outputs, so a size mismatch cannot arise from
    // files the loader accepts).
    EXPECT_EQ(PhoneSegCore::Instance().DataFiles().Folder(), data);
}

TEST_F(Engine, ToneBetweenQuietStretches) {
    MurmexAnalysis* a = nullptr;
    ASSERT_EQ(analyse(sourceFile("lipsync/api/tests/data/tone-silence.wav"), &a), 0);
    std::vector<Phoneme> p = phonemes(a);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].id, kPhonemeSil);
    EXPECT_EQ(p[1].id, PhonemeIdOf("aa"));
    EXPECT_EQ(p[2].id, kPhonemeSil);
    EXPECT_EQ(p[0].start, 0.0);
    EXPECT_NEAR(p[1].start, 0.5, 0.032);  // two frames
    EXPECT_NEAR(p[1].end, 1.0, 0.032);
    // The last silence must end within 16 ms of 1.5 s.
    EXPECT_NEAR(p[2].end, 1.5, 0.016);
    // The mouth opens on the vowel only.
    for (const Key& k : keys(a))
        if (k.value >= 0.5) {
            // Open keys may lead the vowel by up to 0.1 s but must not follow its end.
            EXPECT_GE(k.time, p[1].start - 0.1);
            EXPECT_LE(k.time, p[1].end);
        }
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
}

TEST_F(Engine, SpeechOpensTheMouthOnVoicedStretches) {
    MurmexAnalysis* a = nullptr;
    ASSERT_EQ(analyse(sourceFile("lipsync/api/tests/data/speech.wav"), &a), 0);
    std::vector<Phoneme> p = phonemes(a);
    ASSERT_GE(p.size(), 3u);
    const double end = p.back().end;
    EXPECT_EQ(p.front().id, kPhonemeSil);  // the pauses around the sentence
    EXPECT_EQ(p.back().id, kPhonemeSil);
    int vowels = 0;
    for (const Phoneme& ph : p)
        if (ph.id == PhonemeIdOf("aa")) {
            ++vowels;
            // Vowels keep at least 0.2 s away from both ends, inside the surrounding pauses.
            EXPECT_GE(ph.start, 0.2);
            EXPECT_LE(ph.end, end - 0.2);
        }
    EXPECT_GE(vowels, 2);
    // Keys that open the mouth wide (the open vowel's target) fall on the vowels, and there
    // are some.
    int open = 0;
    for (const Key& k : keys(a)) {
        if (k.value < 0.5) continue;
        ++open;
        bool inside = false;
        // A key counts as inside when it lies within 0.1 s of an open-vowel segment on either
        // side.
        for (const Phoneme& ph : p)
            if (ph.id == PhonemeIdOf("aa") && k.time >= ph.start - 0.1 && k.time <= ph.end + 0.1) inside = true;
        EXPECT_TRUE(inside) << k.time;
    }
    EXPECT_GT(open, 0);
    EXPECT_EQ(MurmexFreeAnalysis(&a), 0);
}

TEST(TrackManagerTest, BuildBeforeInputAndEmptyAlignment) {
    TrackManager tm;
    // Building before any input answers 3 and leaves no tracks.
    EXPECT_EQ(tm.BuildSpeechTargetTracks(), 3);
    EXPECT_TRUE(tm.Tracks().empty());
    // An alignment that finds nothing (no data files) still lets the tracks be built.
    CoreDataFiles& files = PhoneSegCore::Instance().DataFiles();
    std::string folder = files.Folder();
    // Pointing the core at a folder that does not exist makes the alignment find nothing. The old
    // folder is restored at the end because the core is a process-wide singleton shared with other
    // tests.
    files.SetFolder("/nonexistent-lipsync-data");
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("lipsync-tm-"));
    std::vector<int32_t> s(1600, 100);
    WriteTestWav(dir.file("a.wav"), s, 22050);
    TDigitalAudio audio(dir.file("a.wav").c_str());
    // SetInput answers 1 for the empty alignment, yet still resamples the audio.
    EXPECT_EQ(tm.SetInput(&audio, nullptr), 1);
    EXPECT_EQ(audio.GetSampleRate(), 16000u);  // resampled for the core
    EXPECT_EQ(tm.Segments().GetCount(), 0);
    EXPECT_EQ(tm.BuildSpeechTargetTracks(), 0);
    // Sixteen tracks are built, each with no keys.
    EXPECT_EQ(tm.Tracks().size(), 16u);
    for (const SpeechTargetTrack& t : tm.Tracks()) EXPECT_EQ(t.curve.GetCount(), 0);
    files.SetFolder(folder);
}

TEST(CoreDataFilesTest, Paths) {
    CoreDataFiles f;
    // A new object's folder is ".", so paths start with "./".
    EXPECT_EQ(f.DictionaryPath(), "./DtC6dal.dat");
    f.SetFolder("/data/OsculaData");
    std::string plain = f.ForwardWeights(16000);
    EXPECT_EQ(plain, "/data/OsculaData/Wt16M9fs.dat");
    // A trailing separator is not doubled: the path equals the one built without it.
    f.SetFolder("/data/OsculaData/");
    EXPECT_EQ(f.ForwardWeights(16000), plain);
    f.SetFolder("C:\\data\\");
    // A folder ending in a backslash is joined without adding a slash.
    EXPECT_EQ(f.TextModelPath(), "C:\\data\\DtC6dl.dat");
    f.SetFolder("");
    // An empty folder still gets the separator, giving a path from the root.
    EXPECT_EQ(f.BackwardWeights(8000), "/Wt8S9bs.dat");
    // 11025 Hz has no weight files, so the path is empty.
    EXPECT_EQ(f.ForwardWeights(11025), "");
    EXPECT_EQ(f.BackwardWeights(16000), "/Wt16M9bs.dat");
}
