/*
 * Tests WidenClosures on labels written in milliseconds, parsed by Labels and printed back by
 * Text. Each case gives a widening in ms, the labels before, and the labels the call must leave.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lipsync-train/ClosureWidening.h"
#include "tools/lipsync-train/tests/LabelText.h"

namespace lipsync::training {
namespace {

std::string Text(const std::vector<TimedLabel>& labels) {
    std::ostringstream out;
    // Times are rounded to whole ms, so 0.16 s prints as 160 whatever its floating error.
    for (size_t i = 0; i < labels.size(); ++i)
        out << (i ? "; " : "") << labels[i].label << ' ' << std::lround(labels[i].start * 1000.0) << ' '
            << std::lround(labels[i].end * 1000.0);
    return out.str();
}

TEST(ClosureWidening, TakesTimeFromSpeechBesideTheClosure) {
    struct Case {
        const char* what;
        double ms;
        const char* in;
        const char* out;
    };
    // In "both sides speech" p at 200–260 takes 40 ms from each neighbour: ah ends at 160 and iy
    // starts at 300. Silence or a gap next to the closure gives nothing. A 50 ms t yields only
    // half, ending at 25. Between two closures aa's 100 ms loses 25 to each side, keeping 50.
    // Phones that are not p, b or m stay put, and 0 ms changes nothing.
    const Case cases[] = {
        {"both sides speech", 40, "ah 0 200; p 200 260; iy 260 500", "ah 0 160; p 160 300; iy 300 500"},
        {"b and m too", 40, "ah 0 200; b 200 260; m 260 300; iy 300 500",
         "ah 0 160; b 160 260; m 260 340; iy 340 500"},
        {"silence before", 40, "sil 0 200; p 200 260; iy 260 500", "sil 0 200; p 200 300; iy 300 500"},
        {"silence after", 40, "ah 0 200; m 200 260; sil 260 500", "ah 0 160; m 160 260; sil 260 500"},
        {"a gap is silence", 40, "ah 0 150; p 200 260; iy 260 500", "ah 0 150; p 200 300; iy 300 500"},
        {"first and last phones", 40, "p 0 60; ah 60 300; m 300 360", "p 0 100; ah 100 260; m 260 360"},
        {"short neighbour keeps half", 40, "t 0 50; p 50 110; iy 110 400", "t 0 25; p 25 150; iy 150 400"},
        {"closures on both sides share the phone", 40, "m 0 60; aa 60 160; m 160 220",
         "m 0 85; aa 85 135; m 135 220"},
        {"wide enough neighbour between closures", 40, "m 0 60; aa 60 300; m 300 360",
         "m 0 100; aa 100 260; m 260 360"},
        {"other phones untouched", 40, "sil 0 100; t 100 160; ah 160 300", "sil 0 100; t 100 160; ah 160 300"},
        {"nothing asked", 0, "ah 0 200; p 200 260; iy 260 500", "ah 0 200; p 200 260; iy 260 500"},
    };
    for (const Case& c : cases) {
        std::vector<TimedLabel> labels = Labels(c.in);
        // The case's milliseconds are turned into the seconds the call takes.
        WidenClosures(labels, c.ms / 1000.0);
        EXPECT_EQ(Text(labels), c.out) << c.what;
    }
}

}  // namespace
}  // namespace lipsync::training
