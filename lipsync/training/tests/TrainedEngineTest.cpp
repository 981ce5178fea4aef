// The committed network weight files in the engine: they load, the engine computes what the
// trainer computes, and analyses of two clips by voices never used in training stay within
// thresholds (loose on purpose: retrained weights must pass too).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <sstream>

#include "lipsync/PhonemeTable.h"
#include "lipsync/TrackManager.h"
#include "lipsync/api/Murmex.h"
#include "lipsync/frontend/FrameArray.h"
#include "lipsync/training/NetworkTrainer.h"
#include "lipsync/training/Scoring.h"
#include "lipsync/tests/TestWav.h"
#include "platform/io/TempDir.h"

namespace lipsync::training {
namespace {

// Directories given by preprocessor macros, which must be defined when this file is compiled.
const std::string kWeights = QV_TRAINED_WEIGHTS;
const std::string kData = QV_OSCULA_DATA;
const std::string kClips = QV_CLIPS;

// Whether this one weight file can be read decides whether the weight-based tests run at all; the
// other files are then read with assertions.
bool haveTrainedWeights() { return ::access((kWeights + "/Wt16M9fs.dat").c_str(), R_OK) == 0; }

struct Clip {
    const char* file;
    const char* forward;
    const char* backward;
    const char* text;
    // Space-separated phone names, read one per label below.
    const char* phones;  // the sentence as the text model pronounces it
    double speechStart, speechEnd;  // first and last sample above 300 (of 32767), seconds
};
// Each clip is scored with its own forward and backward weight file.
const Clip kClipList[] = {
    {"clip-22k.wav", "Wt16M9fs.dat", "Wt16M9bs.dat", "Please call Stella and bring the big blue box.",
     "p l iy z k ao l s t eh l ax ae n d b r ih ng dh ax b ih g b l uw b aa k s", 0.355, 3.306},
    {"clip-8k.wav", "Wt8S9fs.dat", "Wt8S9bs.dat", "Six thin children were reading a good book by the window.",
     "s ih k s th ih n ch ih l d r ax n w er r iy d ih ng ax g uh d b uh k b ay dh ax w ih n d ow", 0.313, 3.321},
};

// For every clip and both directions, three computations of the same network must agree: the
// trainer's NetworkProbabilities, a TRecurrentNet loaded from the file and stepped by hand, and
// the codes from TNetRunner.
TEST(TrainedEngine, EngineOutputsAreTheTrainersProbabilities) {
    if (!haveTrainedWeights()) GTEST_SKIP() << "no trained weight files in " << kWeights;
    for (const Clip& clip : kClipList) {
        Utterance u;
        uint32_t rate = 0;
        std::string error;
        ASSERT_TRUE(ExtractFeatures(kClips + "/" + clip.file, u.features, u.frames, rate, &error)) << error;
        ASSERT_GT(u.frames, 100);
        FeatureArray features;
        for (int32_t t = 0; t < u.frames; ++t) {
            // The array is filled from position 1, one record per frame, and only the final record
            // carries kFlagLast.
            FeatureRecord& r = features.At(t + 1);
            std::copy_n(&u.features[static_cast<size_t>(t) * kNetInputs], kNetInputs, r.value);
            r.flag = t == u.frames - 1 ? kFlagLast : 0;
        }
        // Direction 1 runs forward and 0 backward; a backward run reads the frames from last to
        // first.
        for (int32_t direction : {1, 0}) {
            const std::string path = kWeights + "/" + (direction == 1 ? clip.forward : clip.backward);
            SCOPED_TRACE(path);
            NetworkParameters p;
            ASSERT_TRUE(ReadWeightFile(path, p, &error)) << error;
            std::vector<float> expected = NetworkProbabilities(p, u, direction);
            TRecurrentNet net;
            net.Load(path);
            double worst = 0;
            // The net takes frames + kLeadSteps steps. The input index s - kWarmUpSteps is clamped
            // into 0 to frames - 1, so early steps repeat the first frame and late ones the last;
            // outputs of the first kLeadSteps steps are dropped, so output counts frames 0 to
            // frames - 1 in the order of reading.
            for (int32_t s = 0, output = 0; s < u.frames + kLeadSteps; ++s) {
                int32_t i = std::clamp(s - kWarmUpSteps, 0, u.frames - 1);
                net.SetInput(&u.features[static_cast<size_t>(direction == 1 ? i : u.frames - 1 - i) * kNetInputs]);
                net.Forward();
                net.Update();
                if (s < kLeadSteps) continue;
                int32_t frame = direction == 1 ? output : u.frames - 1 - output;
                // The probabilities are the last kNetOutputs units of the net.
                const float* probs = net.Units() + net.UnitCount() - kNetOutputs;
                for (int32_t k = 0; k < kNetOutputs; ++k)
                    worst = std::max(worst, double(std::fabs(probs[k] - expected[static_cast<size_t>(frame) * kNetOutputs + k])));
                ++output;
            }
            EXPECT_LT(worst, 1e-5);
            PosteriorArray outputs;
            int32_t count = 0;
            // The runner gives its outputs in the order it read the frames, so in a backward run
            // position t holds frame frames - 1 - t.
            ASSERT_EQ(TNetRunner().Run(path, direction, features, outputs, count), 0);
            ASSERT_EQ(outputs.Count(), u.frames);
            for (int32_t t = 0; t < u.frames; ++t) {
                int32_t frame = direction == 1 ? t : u.frames - 1 - t;
                for (int32_t k = 0; k < kNetOutputs; ++k) {
                    double code = std::clamp(
                        std::floor(-24.0 * std::log(expected[static_cast<size_t>(frame) * kNetOutputs + k] + 1e-37)), 0.0, 255.0);
                    ASSERT_NEAR(outputs[outputs.First() + t].codes[static_cast<size_t>(k)], code, 1.0);
                }
            }
        }
    }
}

// Runs a full analysis of one sound file, with a transcript or, given nullptr, without one, and
// returns its phones as named labels; the words, when asked for, are read from the TrackManager
// singleton, not from the analysis, and turned from milliseconds into seconds. EXPECT_EQ rather
// than ASSERT_EQ because a gtest assertion that returns cannot be used in a function returning a
// value.
std::vector<TimedLabel> analyse(const std::string& wav, const char* text, std::vector<TimedLabel>* words) {
    MurmexAnalysisSettings settings{sizeof(MurmexAnalysisSettings), 30, 0, -1, nullptr};
    MurmexAnalysis* analysis = nullptr;
    EXPECT_EQ(MurmexAnalyzeSoundFile(&analysis, wav.c_str(), text, &settings), 0);
    std::vector<TimedLabel> phones;
    int32_t count = 0;
    MurmexGetNumPhonemes(analysis, &count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        double start = 0, end = 0;
        MurmexGetPhonemeId(analysis, i, &id);
        MurmexGetPhonemeStartTime(analysis, i, &start);
        MurmexGetPhonemeEndTime(analysis, i, &end);
        phones.push_back({start, end, PhonemeName(id)});
    }
    if (words)
        for (const WordSegment& w : TrackManager::Instance().Words())
            words->push_back({w.GetStart() / 1000.0, w.GetEnd() / 1000.0, w.GetText()});
    MurmexFreeAnalysis(&analysis);
    return phones;
}

// Besides the weights this needs the assembled data directory, which the library is started on.
TEST(TrainedEngine, ClipsByUnseenVoices) {
    if (!haveTrainedWeights()) GTEST_SKIP() << "no trained weight files in " << kWeights;
    if (::access((kData + "/DtC6dal.dat").c_str(), R_OK) != 0) GTEST_SKIP() << "no assembled OsculaData";
    ASSERT_EQ(MurmexStartupLibrary(kData.c_str()), 0);
    for (const Clip& clip : kClipList) {
        SCOPED_TRACE(clip.file);
        const std::string wav = kClips + "/" + clip.file;
        // Phone loop: silence before the speech, the speech's edges within 50 ms, at most half
        // of the sentence's phones wrong.
        std::vector<TimedLabel> loop = analyse(wav, nullptr, nullptr);
        ASSERT_GE(loop.size(), 3u);
        // A single silence label ending 50 ms before the speech limits the scored frames to that
        // lead-in, and at least 9 in 10 of them must be silence, rounded down by integer division.
        FrameCounts lead = CompareFrames({{0, clip.speechStart - 0.05, "sil"}}, loop);
        EXPECT_GE(lead.phoneCorrect, lead.frames * 9 / 10);
        // loop[1] is the first label after the leading silence and loop[size - 2] the last before
        // the trailing one; the size check above keeps both indices valid.
        EXPECT_NEAR(loop[1].start, clip.speechStart, 0.05);
        EXPECT_NEAR(loop[loop.size() - 2].end, clip.speechEnd, 0.05);
        std::vector<TimedLabel> sentence;
        std::istringstream phones(clip.phones);
        // Times stay 0, since only the order of the phones is compared.
        for (std::string p; phones >> p;) sentence.push_back({0, 0, p});
        PhoneErrors e = ComparePhoneSequences(sentence, loop);
        // At most half the reference phones, rounded down, may be edits.
        EXPECT_LE(e.errors, e.referencePhones / 2) << e.errors << " of " << e.referencePhones;
        // Transcript road: every word, in order, the first starting and the last ending within
        // 50 ms of the speech's edges.
        std::vector<TimedLabel> words;
        // The phones returned are not needed here, only the words.
        analyse(wav, clip.text, &words);
        std::vector<TimedLabel> spoken;
        for (const TimedLabel& w : words)
            if (w.label != "<SIL>" && w.label != "[PAUSE]") spoken.push_back(w);
        std::istringstream text(clip.text);
        size_t count = 0;
        // The text's whitespace-separated tokens are the expected word count, so "box." counts as
        // one word.
        for (std::string s; text >> s;) ++count;
        ASSERT_EQ(spoken.size(), count);
        EXPECT_NEAR(spoken.front().start, clip.speechStart, 0.05);
        EXPECT_NEAR(spoken.back().end, clip.speechEnd, 0.05);
        // Consecutive words must not overlap.
        for (size_t i = 1; i < spoken.size(); ++i) EXPECT_GE(spoken[i].start, spoken[i - 1].end);
    }
    MurmexShutdownLibrary();
}

// Recordings without a voice give nothing but silence, with or without a text, whatever the
// networks make of them.
TEST(TrainedEngine, SilenceAndQuietNoiseGiveSilence) {
    if (!haveTrainedWeights()) GTEST_SKIP() << "no trained weight files in " << kWeights;
    if (::access((kData + "/DtC6dal.dat").c_str(), R_OK) != 0) GTEST_SKIP() << "no assembled OsculaData";
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("quiet-"));
    // A fixed seed, so every run writes the same noise.
    std::mt19937 random(3);
    std::normal_distribution<double> normal;
    struct Case {
        const char* what;
        uint32_t rate;
        double silentSeconds, noiseSeconds;
    };
    const Case cases[] = {
        {"one second of digital silence", 16000, 1, 0},
        {"silence, then three seconds of noise at -60 dB", 16000, 1, 3},
        {"the same at 22050 Hz", 22050, 1, 3},
        {"the same at 8000 Hz", 8000, 1, 3},
    };
    ASSERT_EQ(MurmexStartupLibrary(kData.c_str()), 0);
    for (const Case& c : cases) {
        // Zero samples for the silent part, then Gaussian noise of standard deviation 32.768, a
        // thousandth of the 32768 full scale, which is -60 dB, rounded to integers.
        std::vector<int32_t> samples(size_t(c.silentSeconds * c.rate), 0);
        for (size_t i = 0; i < size_t(c.noiseSeconds * c.rate); ++i)
            samples.push_back(int32_t(std::lround(32.768 * normal(random))));
        // The case's position in the array names its file, so each case writes its own.
        const std::string wav = dir.file(std::to_string(&c - cases) + ".wav");
        WriteTestWav(wav, samples, c.rate);
        // Each file is analysed without a text and with a two-word text; in both, the text or the
        // phone loop must not make speech of it.
        for (const char* text : {static_cast<const char*>(nullptr), "hello there"}) {
            std::vector<TimedLabel> phones = analyse(wav, text, nullptr);
            // Silence must still come out as labels, not as an empty result.
            ASSERT_FALSE(phones.empty()) << c.what;
            for (const TimedLabel& p : phones)
                EXPECT_EQ(p.label, "sil") << c.what << (text ? " (with a text)" : "") << ": " << p.label << " at " << p.start;
        }
    }
    MurmexShutdownLibrary();
}

}  // namespace
}  // namespace lipsync::training
