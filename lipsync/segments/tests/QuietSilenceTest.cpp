// Quiet stretches become silence in a list of phoneme segments.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lipsync/segments/QuietSilence.h"

using namespace lipsync;

namespace {

// "name start end ..." to a list, and back.
PhonemeSegmentList List(const std::string& text) {
    // Name, start and end triples are appended in order; the list is marked aligned so the cases
    // can check that the mark survives.
    PhonemeSegmentList list;
    std::istringstream in(text);
    std::string name;
    int32_t start = 0, end = 0;
    while (in >> name >> start >> end) EXPECT_EQ(list.Append(PhonemeSegment(name.c_str(), start, end)), 0) << name;
    list.SetUnaligned(false);
    return list;
}
// Text is the inverse of List, so each expected result is written in the same triple form.
std::string Text(const PhonemeSegmentList& list) {
    std::string out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const PhonemeSegment& s = list.GetSegment(i);
        out += (out.empty() ? "" : " ") + s.GetName() + " " + std::to_string(s.GetStart()) + " " + std::to_string(s.GetEnd());
    }
    return out;
}

}  // namespace

TEST(QuietSilence, QuietSpansBecomeSilence) {
    struct Case {
        const char* what;
        std::string segments;
        std::vector<QuietSpan> quiet;
        std::string expected;
    };
    // For "a piece too short", sil 0..100 and sil 100..290 merge, and aa 290..300 (10 ms) joins
    // them, giving sil 0..300. For "the first piece too short", aa 0..10 comes first and is too
    // short, so it joins sil 10..200, giving sil 0..200.
    const std::vector<Case> cases = {
        {"what the recogniser heard in silence", "sil 0 100 g 100 200 t 200 300 g 300 400 eh 400 600 g 600 992",
         {{0, 1000}}, "sil 0 992"},
        {"a quiet stretch inside a phoneme", "aa 0 300", {{100, 200}}, "aa 0 100 sil 100 200 aa 200 300"},
        {"silences brought together merge", "sil 0 100 g 100 200 t 200 300 eh 300 400", {{50, 250}},
         "sil 0 250 t 250 300 eh 300 400"},
        {"a piece too short joins the segment before it", "sil 0 100 aa 100 300", {{0, 290}}, "sil 0 300"},
        {"the first piece too short joins the one after it", "aa 0 200", {{10, 200}}, "sil 0 200"},
        {"two spans across several segments", "sil 0 300 hh 300 400 ow 400 700 l 700 800 ax 800 1200",
         {{0, 350}, {750, 1000}}, "sil 0 350 hh 350 400 ow 400 700 l 700 750 sil 750 1000 ax 1000 1200"},
        {"no quiet spans", "aa 0 300", {}, "aa 0 300"},
        {"spans past the last segment", "aa 0 300", {{400, 900}}, "aa 0 300"},
    };
    for (const Case& c : cases) {
        PhonemeSegmentList list = List(c.segments);
        SilenceQuietSpans(c.quiet, list);
        EXPECT_EQ(Text(list), c.expected) << c.what;
        // A rebuilt list must keep the aligned mark that List set.
        EXPECT_FALSE(list.IsUnaligned()) << c.what;
    }
}
