// Pronunciations from the assembled data folder (text model from the CMU lexicon).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "lipsync/core/PhoneSegCore.h"
#include "lipsync/transcript/tests/TranscriptFixture.h"

using namespace lipsync;

namespace {

// The environment variable takes precedence over the compile-time default, so the test can read
// another data folder without a rebuild.
std::string dataFolder() {
    const char* env = std::getenv("QV_OSCULA_DATA");
    return env ? env : QV_OSCULA_DATA;
}

TEST(RealData, KnownAndPredictedPronunciations) {
    const std::string folder = dataFolder();
    // Without a readable copy of the second data file passed to LookUpPronunciations, the test is
    // skipped rather than failed.
    if (::access((folder + "/DtC6dal.dat").c_str(), R_OK) != 0) GTEST_SKIP() << "no assembled OsculaData";
    // Words the lexicon lacks get predicted pronunciations (the final "E" of GRIMPLE
    // and friends is silent, hence the trailing blank).
    struct Case {
        const char* word;
        const char* pronunciation;
    };
    const Case cases[] = {
        {"BLORPTASTIC", "b l r p t ax s t ih k"}, {"FLOBBERING", "f l aa b er ih ng"}, {"GRIMPLE", "g r ih m p ax l "}, {"QUENCHLY", "k w eh n ch l iy"}, {"SNORFLE", "s n ao r f ax l "},
        {"TRONKETT", "t r aa ng k ih t"},    {"VELMIST", "v eh l m ih s t"},    {"ZYXT", "z ih k s t"},    {"PLINDERWOOD", "p l ih n d er w uh d"}, {"SHMAZZLE", "sh m aa z ax l "},
    };
    // The text mixes punctuation, contractions and the alternative form "read(2)". Each invented
    // word is then appended with a trailing blank.
    std::string text = "Hello, we are going to the market today. Don't read it; I'll read(2) it! ";
    for (const Case& c : cases) text += std::string(c.word) + " ";
    Transcript unknown(text.c_str());
    // A return of 0 means the lookup succeeded. Every word should then have a pronunciation,
    // including those predicted for words the lexicon lacks.
    ASSERT_EQ(PhoneSegCore::Instance().LookUpPronunciations(unknown, folder + "/DtC6dl.dat", folder + "/DtC6dal.dat"), 0);
    EXPECT_FALSE(unknown.SomeLackPronunciation());
    std::vector<std::string> lexicon = Lexicon(unknown);
    // The lines use Lexicon's "WORD settled pronunciation" form. READ has two entries, and the
    // lookup also yields <SIL> and [PAUSE] entries, although neither word appears in the text.
    for (const char* line : {"HELLO 1 hh ax l ow", "DON'T 1 d ow n t", "I'LL 1 ay l", "READ 1 r eh d", "READ 1 r iy d",
                             "<SIL> 1 sil", "[PAUSE] 1 sil", "MARKET 1 m aa r k ax t"})
        EXPECT_NE(std::find(lexicon.begin(), lexicon.end(), line), lexicon.end()) << line;
    for (const Case& c : cases) {
        bool found = false;
        // Every entry for the word is checked, so each one must match. A missing pronunciation
        // shows as "-" and fails the comparison.
        for (const LexiconEntry& e : unknown.Entries())
            if (e.word == c.word) {
                found = true;
                EXPECT_EQ(e.pronunciation.value_or("-"), c.pronunciation) << c.word;
            }
        EXPECT_TRUE(found) << c.word;
    }
}

}  // namespace
