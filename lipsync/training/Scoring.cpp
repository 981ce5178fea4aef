/*
 * Scores a hypothesis labelling against a reference one in several ways: phone, viseme and rest
 * agreement sampled on 16 ms frames, phone edit distance, boundary matching within a tolerance,
 * timing of aligned boundaries and words, coverage of lip closures, and stretches where voiced
 * reference speech is labelled silence. Most measures first merge repeated labels (MergeRepeats)
 * and pair items through one edit-distance alignment (align), whose substitution pairs callers
 * check for equality themselves. CurveAgreement keeps running sums, so agreement can be added up
 * curve by curve and then merged before the mean difference or correlation is read.
 */
#include "lipsync/training/Scoring.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace lipsync::training {
namespace {

// When LabelAt gives no label or an empty one, the frame reads as "sil", so both labellings treat
// unlabelled time alike.
const std::string& phoneAt(const std::vector<TimedLabel>& labels, double t) {
    static const std::string sil = "sil";
    const TimedLabel* l = LabelAt(labels, t);
    return l && !l->label.empty() ? l->label : sil;
}

// Takes the latest end rather than the last label's end, so the order of labels does not matter;
// no labels gives 0.
double referenceEnd(const std::vector<TimedLabel>& labels) {
    double end = 0.0;
    for (const TimedLabel& l : labels) end = std::max(end, l.end);
    return end;
}

// Edit-distance alignment: pairs (i, j) of matched or substituted items, in order.
template <class Same>
std::vector<std::pair<size_t, size_t>> align(size_t n, size_t m, Same same, int64_t* distance) {
    // d[i][j] is the edit distance between the first i and first j items; insertion, deletion and
    // substitution each cost 1.
    std::vector<std::vector<int32_t>> d(n + 1, std::vector<int32_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int32_t>(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int32_t>(j);
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
    if (distance) *distance = d[n][m];
    std::vector<std::pair<size_t, size_t>> pairs;
    // The backtrace prefers the diagonal step, then deletion, then insertion; only diagonal steps
    // make pairs, so substituted items are paired too.
    size_t i = n, j = m;
    while (i > 0 && j > 0) {
        if (d[i][j] == d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)) {
            pairs.emplace_back(i - 1, j - 1);
            --i, --j;
        } else if (d[i][j] == d[i - 1][j] + 1) {
            --i;
        } else {
            --j;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

// Upper case, letters, digits and apostrophes only (punctuation does not make another word).
std::string upper(const std::string& s) {
    // Keeps <, >, [ and ] as well, so markers such as <SIL> and [PAUSE] survive; "hello," becomes
    // "HELLO".
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'' || c == '<' || c == '>' || c == '[' || c == ']')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool isSilence(const std::string& s) {
    std::string u = upper(s);
    // A label left empty by upper (punctuation only) counts as silence.
    return u.empty() || u == "SIL" || u == "<SIL>" || u == "[PAUSE]" || u == "SP" || u == "PAU";
}

}  // namespace

// Exact, case-sensitive lookup into mouth-shape classes 0 to 13; any other string, such as an
// upper-case or stress-marked phone, gives -1.
int32_t VisemeClass(const std::string& phone) {
    static const std::map<std::string, int32_t> classes = {
        {"sil", 0}, {"p", 1},   {"b", 1},   {"m", 1},   {"f", 2},   {"v", 2},   {"th", 3},  {"dh", 3},  {"s", 4},
        {"z", 4},   {"sh", 5},  {"zh", 5},  {"ch", 5},  {"jh", 5},  {"t", 6},   {"d", 6},   {"n", 6},   {"l", 6},
        {"k", 7},   {"g", 7},   {"ng", 7},  {"hh", 7},  {"r", 8},   {"er", 8},  {"w", 9},   {"uw", 9},  {"uh", 9},
        {"ow", 10}, {"oy", 10}, {"ao", 10}, {"aa", 11}, {"ah", 11}, {"ax", 11}, {"ay", 11}, {"aw", 11}, {"ae", 11},
        {"eh", 12}, {"ey", 12}, {"ih", 13}, {"iy", 13}, {"y", 13}};
    auto it = classes.find(phone);
    return it == classes.end() ? -1 : it->second;
}

std::vector<TimedLabel> MergeRepeats(const std::vector<TimedLabel>& labels) {
    std::vector<TimedLabel> out;
    for (const TimedLabel& l : labels) {
        // Adjacent equal labels become one that keeps the first start and takes the later end,
        // covering any gap between them.
        if (!out.empty() && out.back().label == l.label)
            out.back().end = l.end;
        else
            out.push_back(l);
    }
    return out;
}

FrameCounts CompareFrames(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis) {
    FrameCounts c;
    const double end = referenceEnd(reference);
    // A frame counts while its centre is before the reference end: an end of 0.05 s gives centres
    // 0.008, 0.024 and 0.040, so three frames.
    for (int64_t t = 0; 0.016 * t + 0.008 < end; ++t) {
        const double centre = 0.016 * t + 0.008;
        const std::string &r = phoneAt(reference, centre), &h = phoneAt(hypothesis, centre);
        ++c.frames;
        c.phoneCorrect += r == h;
        // A phone of no class never counts as viseme-correct, even when both sides hold the same
        // one.
        c.visemeCorrect += VisemeClass(r) == VisemeClass(h) && VisemeClass(r) >= 0;
        // Rest is correct when both sides are silence or neither is.
        c.restCorrect += (r == "sil") == (h == "sil");
    }
    return c;
}

PhoneErrors ComparePhoneSequences(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis) {
    auto strip = [](const std::vector<TimedLabel>& labels) {
        std::vector<std::string> out;
        for (const TimedLabel& l : MergeRepeats(labels))
            if (!isSilence(l.label) && (out.empty() || out.back() != l.label)) out.push_back(l.label);
        return out;
    };
    std::vector<std::string> r = strip(reference), h = strip(hypothesis);
    PhoneErrors e;
    e.referencePhones = static_cast<int64_t>(r.size());
    // Only the distance is kept; with no reference phones the error count is the hypothesis
    // length.
    align(r.size(), h.size(), [&](size_t i, size_t j) { return r[i] == h[j]; }, &e.errors);
    return e;
}

BoundaryCounts MatchBoundaries(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis,
                               double tolerance) {
    auto boundaries = [](const std::vector<TimedLabel>& labels) {
        std::vector<double> out;
        std::vector<TimedLabel> merged = MergeRepeats(labels);
        // A boundary is the start of each merged label after the first.
        for (size_t i = 1; i < merged.size(); ++i) out.push_back(merged[i].start);
        return out;
    };
    std::vector<double> r = boundaries(reference), h = boundaries(hypothesis);
    BoundaryCounts c{static_cast<int64_t>(r.size()), static_cast<int64_t>(h.size()), 0};
    // Both lists are in time order: a greedy sweep pairs each boundary with the nearest free one.
    std::vector<bool> used(h.size(), false);
    size_t from = 0;
    for (double b : r) {
        while (from < h.size() && h[from] < b - tolerance) ++from;
        size_t best = h.size();
        for (size_t j = from; j < h.size() && h[j] <= b + tolerance; ++j)
            if (!used[j] && (best == h.size() || std::fabs(h[j] - b) < std::fabs(h[best] - b))) best = j;
        if (best < h.size()) {
            used[best] = true;
            ++c.matched;
        }
    }
    return c;
}

AlignmentErrors CompareAlignment(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis) {
    std::vector<TimedLabel> r = MergeRepeats(reference), h = MergeRepeats(hypothesis);
    auto pairs = align(r.size(), h.size(), [&](size_t i, size_t j) { return r[i].label == h[j].label; }, nullptr);
    // mapped[i] is the hypothesis label paired with reference label i, or -1.
    std::vector<int64_t> mapped(r.size(), -1);
    for (auto [i, j] : pairs) mapped[i] = static_cast<int64_t>(j);
    AlignmentErrors e;
    for (size_t i = 1; i < r.size(); ++i) {
        ++e.boundaries;
        // The boundary is still counted, but is timed only when both labels around it are paired
        // with consecutive hypothesis labels.
        if (mapped[i - 1] < 0 || mapped[i] != mapped[i - 1] + 1) continue;
        double error = std::fabs(r[i].start - h[static_cast<size_t>(mapped[i])].start);
        // The 1e-9 lets an error of exactly 20 ms, after rounding, still count.
        e.within20 += error <= 0.020 + 1e-9;
        e.within40 += error <= 0.040 + 1e-9;
    }
    return e;
}

WordCounts CompareWords(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis,
                        double tolerance) {
    std::vector<TimedLabel> r, h;
    for (const TimedLabel& l : reference)
        if (!isSilence(l.label)) r.push_back(l);
    for (const TimedLabel& l : hypothesis)
        if (!isSilence(l.label)) h.push_back(l);
    // Comparing through upper lets words that differ only in case or punctuation match.
    auto pairs = align(r.size(), h.size(), [&](size_t i, size_t j) { return upper(r[i].label) == upper(h[j].label); },
                       nullptr);
    WordCounts c;
    c.words = static_cast<int64_t>(r.size());
    for (auto [i, j] : pairs) {
        // Substitution pairs from the alignment are skipped.
        if (upper(r[i].label) != upper(h[j].label)) continue;
        ++c.matched;
        // Both the start and the end must lie within the tolerance.
        c.within += std::fabs(r[i].start - h[j].start) <= tolerance + 1e-9 && std::fabs(r[i].end - h[j].end) <= tolerance + 1e-9;
    }
    return c;
}

ClosureCounts CompareClosures(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis) {
    ClosureCounts c;
    for (const TimedLabel& r : reference) {
        // Closures are class-1 (p, b, m) reference labels of positive length; one counts as closed
        // when any class-1 hypothesis label overlaps it, touching ends excepted.
        if (VisemeClass(r.label) != 1 || r.end <= r.start) continue;
        ++c.closures;
        for (const TimedLabel& h : hypothesis)
            if (VisemeClass(h.label) == 1 && h.start < r.end && h.end > r.start) {
                ++c.closed;
                break;
            }
    }
    return c;
}

SilencedSpeech FindSilencedSpeech(const std::vector<TimedLabel>& reference, const std::vector<TimedLabel>& hypothesis,
                                  double minSeconds) {
    auto voiced = [](const std::string& phone) {
        const int32_t v = VisemeClass(phone);
        // Vowel-like classes 8 to 13 plus the nasals and l.
        return (v >= 8 && v <= 13) || phone == "m" || phone == "n" || phone == "ng" || phone == "l";
    };
    SilencedSpeech s;
    const double end = referenceEnd(reference);
    int64_t run = 0;
    auto close = [&] {
        // run is in frames: with minSeconds 0.1, seven frames (0.112 s) make a stretch and six
        // (0.096 s) do not.
        if (run > 0 && run * 0.016 >= minSeconds - 1e-9) ++s.stretches, s.frames += run;
        run = 0;
    };
    for (int64_t t = 0; 0.016 * t + 0.008 < end; ++t) {
        const double centre = 0.016 * t + 0.008;
        if (voiced(phoneAt(reference, centre)) && phoneAt(hypothesis, centre) == "sil")
            ++run;
        else
            close();
    }
    // Counts a run that lasts to the final frame.
    close();
    return s;
}

void CurveAgreement::Add(const std::vector<double>& a, const std::vector<double>& b) {
    // Only the common prefix of the two curves is compared.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ++samples;
        sumA += a[i], sumB += b[i], sumAA += a[i] * a[i], sumBB += b[i] * b[i], sumAB += a[i] * b[i];
        sumAbsDiff += std::fabs(a[i] - b[i]);
    }
}

void CurveAgreement::Add(const CurveAgreement& o) {
    samples += o.samples;
    sumA += o.sumA, sumB += o.sumB, sumAA += o.sumAA, sumBB += o.sumBB, sumAB += o.sumAB;
    sumAbsDiff += o.sumAbsDiff;
}

double CurveAgreement::MeanDifference() const { return samples ? sumAbsDiff / double(samples) : NAN; }

double CurveAgreement::Correlation() const {
    if (!samples) return NAN;
    const double n = double(samples);
    // These are n times the variances; the ratio is the Pearson correlation, NAN when either curve
    // is constant.
    const double varA = sumAA - sumA * sumA / n, varB = sumBB - sumB * sumB / n;
    if (varA <= 1e-12 || varB <= 1e-12) return NAN;
    return (sumAB - sumA * sumB / n) / std::sqrt(varA * varB);
}

}  // namespace lipsync::training
