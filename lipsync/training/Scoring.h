#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lipsync/training/LabelFiles.h"

namespace lipsync::training {

// Viseme class of a phone (mouth shapes that look alike): 0 silence; 1 p b m; 2 f v; 3 th dh;
// 4 s z; 5 sh zh ch jh; 6 t d n l; 7 k g ng hh; 8 r er; 9 w uw uh; 10 ow oy ao;
// 11 aa ah ax ay aw ae; 12 eh ey; 13 ih iy y. -1 for a name outside the 41 phones.
int32_t VisemeClass(const std::string& phone);

// Counts that add up over utterances.
struct FrameCounts {
    int64_t frames = 0, phoneCorrect = 0, visemeCorrect = 0;
    int64_t restCorrect = 0;  // both silence or both speech
};
// Compares the phones at every 16 ms frame centre up to the reference's end ("sil" where a
// list has no label).
FrameCounts CompareFrames(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis);

// Edit distance between the phone sequences without silences and with repeats merged.
struct PhoneErrors {
    int64_t referencePhones = 0, errors = 0;
};
PhoneErrors ComparePhoneSequences(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis);

// Boundaries (times where the phone changes) matched one to one within tolerance seconds.
struct BoundaryCounts {
    int64_t reference = 0, hypothesis = 0, matched = 0;
};
BoundaryCounts MatchBoundaries(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis,
                               double tolerance);

// Alignment boundary errors: the two phone sequences (repeats merged) are aligned by edit
// distance; a reference boundary whose two phones map onto two neighbouring hypothesis
// phones gets the distance between the two boundaries, any other boundary counts as missed.
struct AlignmentErrors {
    int64_t boundaries = 0, within20 = 0, within40 = 0;
};
AlignmentErrors CompareAlignment(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis);

// Words of the reference (silences and empty labels left out) matched in order by text
// (case-insensitive, edit-distance alignment) to the hypothesis; a word counts as within
// tolerance when both its start and its end are.
struct WordCounts {
    int64_t words = 0, matched = 0, within = 0;
};
WordCounts CompareWords(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis,
                        double tolerance);

// Reference lip closures: the p, b and m phones of the reference, and those of them that some
// hypothesis p, b or m overlaps (a closed mouth somewhere inside the phone).
struct ClosureCounts {
    int64_t closures = 0, closed = 0;
};
ClosureCounts CompareClosures(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis);

// Stretches of at least minSeconds, on the 16 ms frame grid, where the reference holds a
// clearly voiced phone (a vowel, a nasal, l, r, w or y) and the hypothesis silence: speech
// the mouth would stay shut on. Counts the stretches and their frames.
struct SilencedSpeech {
    int64_t stretches = 0, frames = 0;
};
SilencedSpeech FindSilencedSpeech(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis,
                                  double minSeconds = 0.1);

// Two curves sampled alike (such as the mouth height at 30 frames per second), as sums that add
// up over files: the mean absolute difference and the correlation of the pooled samples.
struct CurveAgreement {
    int64_t samples = 0;
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0, sumAbsDiff = 0;

    void Add(const std::vector<double>& a, const std::vector<double>& b);  // up to the shorter length
    void Add(const CurveAgreement& other);
    double MeanDifference() const;  // NaN without samples
    double Correlation() const;     // NaN without samples or when a curve is flat
};

// Labels with repeats merged and times kept.
std::vector<TimedLabel> MergeRepeats(const std::vector<TimedLabel>& labels);

}  // namespace lipsync::training
