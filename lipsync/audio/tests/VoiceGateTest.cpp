// The voice gate on made-up recordings: silence, quiet and steady noise and a loud "voice"
// of noise, with the stretches it calls quiet.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lipsync/audio/VoiceGate.h"
#include "lipsync/tests/TestWav.h"
#include "platform/io/TempDir.h"

namespace lipsync {
bool operator==(const QuietSpan& a, const QuietSpan& b) { return a.start == b.start && a.end == b.end; }
std::ostream& operator<<(std::ostream& o, const QuietSpan& s) { return o << "[" << s.start << ", " << s.end << ")"; }
}  // namespace lipsync

using namespace lipsync;

namespace {

// A recording built piece by piece: white or steady pink noise (equal power per octave, as
// a fan or a room's hum) at a level (dB below full scale, RMS), or digital silence.
struct Piece {
    int32_t ms;
    double db;  // below -150: digital silence
    bool pink = false;
};

std::vector<int32_t> Samples(const std::vector<Piece>& pieces, uint32_t rate, uint16_t bits) {
    std::mt19937 random(7);
    std::normal_distribution<double> normal;
    const double full = bits == 8 ? 128.0 : 32768.0, top = bits == 8 ? 127.0 : 32767.0;
    std::vector<int32_t> out;
    for (const Piece& p : pieces) {
        const size_t count = size_t(int64_t(p.ms) * rate / 1000);
        if (p.pink) {
            const std::vector<int32_t> pink = PinkNoise(count, p.db, uint32_t(out.size()));
            out.insert(out.end(), pink.begin(), pink.end());
            continue;
        }
        const double sigma = p.db < -150 ? 0 : full * std::pow(10.0, p.db / 20);
        for (size_t i = 0; i < count; ++i) out.push_back(int32_t(std::lround(std::clamp(sigma * normal(random), -top, top))));
    }
    return out;
}

constexpr double kSilent = -200;

}  // namespace

TEST(VoiceGate, QuietStretchesOfMadeUpRecordings) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("voicegate-"));
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::vector<QuietSpan> quiet;
        uint32_t rate = 16000;
        uint16_t bits = 16;
    };
    // The voice reaches 40 ms before its first loud frame and 120 ms after its last one
    // while there is any sound, not into digital silence.
    const std::vector<Case> cases = {
        {"digital silence", {{1000, kSilent}}, {{0, 1000}}},
        {"silence, then noise at -60 dB", {{1000, kSilent}, {3000, -60}}, {{0, 4000}}},
        {"the same at 22050 Hz", {{1000, kSilent}, {3000, -60}}, {{0, 4000}}, 22050},
        {"a voice in quiet noise", {{1000, -65}, {1000, -20}, {1000, -65}}, {{0, 960}, {2120, 3000}}},
        {"a voice in digital silence", {{1000, kSilent}, {1000, -20}, {1000, kSilent}}, {{0, 1000}, {2000, 3000}}},
        {"an 8-bit voice in silence", {{1000, kSilent}, {1000, -20}, {1000, kSilent}}, {{0, 1000}, {2000, 3000}},
         8000, 8},
        {"noise 45 dB under a loud voice is quiet", {{500, -55}, {1000, -10}, {500, -55}}, {{0, 460}, {1620, 2000}}},
        // Steady noise never rises above itself as a voice does: quiet at any level, alone
        // or around a voice.
        {"steady noise 20 dB under the voice", {{500, -40}, {1000, -20}, {500, -40}}, {{0, 460}, {1620, 2000}}},
        {"steady loud noise alone", {{3000, -20}}, {{0, 3000}}},
        {"silence, then pink noise at -50 dB", {{1000, kSilent}, {3000, -50, true}}, {{0, 4000}}},
        {"silence, then pink noise at -45 dB", {{1000, kSilent}, {3000, -45, true}}, {{0, 4000}}},
        {"silence, then pink noise at -40 dB", {{1000, kSilent}, {3000, -40, true}}, {{0, 4000}}},
        {"pink noise at -30 dB at 22050 Hz", {{4000, -30, true}}, {{0, 4000}}, 22050},
        {"a voice in pink noise at -50 dB", {{1000, -50, true}, {1000, -20}, {1000, -50, true}}, {{0, 960}, {2120, 3000}}},
        {"words in pink noise at -50 dB",
         {{800, -50, true}, {300, -20}, {60, -45}, {400, -22}, {800, -50, true}},
         {{0, 760}, {1680, 2360}}},
        {"a short word in a long silence", {{5000, kSilent}, {200, -25}, {4800, kSilent}}, {{0, 5000}, {5200, 10000}}},
        {"a pause of 150 ms is quiet", {{500, -20}, {150, kSilent}, {500, -20}}, {{500, 650}}},
        {"a gap of 80 ms is not", {{500, -20}, {80, kSilent}, {500, -20}}, {}},
        {"a gap of 150 ms in quiet noise is bridged by the lead and hangover", {{500, -20}, {150, -70}, {500, -20}}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/" + std::to_string(n++) + ".wav";
        WriteTestWav(path, Samples(c.pieces, c.rate, c.bits), c.rate, c.bits);
        TDigitalAudio audio(path.c_str());
        EXPECT_EQ(FindQuietSpans(audio), c.quiet) << c.what;
    }
}
