#include "tools/lipsync-train/ClosureWidening.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lipsync::training {
namespace {

// Boundaries closer than this are taken as one (label files round to the millisecond).
constexpr double kTouching = 0.0005;

bool isClosure(const TimedLabel& l) { return l.label == "p" || l.label == "b" || l.label == "m"; }

// Whether `other` may give time to the closure beside it.
bool givesTime(const TimedLabel& other) { return !isClosure(other) && other.label != "sil" && other.end > other.start; }

}  // namespace

void WidenClosures(std::vector<TimedLabel>& phones, double seconds) {
    if (!(seconds > 0.0) || phones.size() < 2) return;
    const size_t n = phones.size();
    // Which sides move: leftOf[i] when phone i gives time to the closure after it, rightOf[i]
    // when it gives time to the closure before it.
    std::vector<bool> leftOf(n, false), rightOf(n, false);
    for (size_t i = 0; i + 1 < n; ++i) {
        const TimedLabel &a = phones[i], &b = phones[i + 1];
        if (std::fabs(a.end - b.start) > kTouching || a.start > a.end || b.start > b.end) continue;
        if (isClosure(b) && givesTime(a)) leftOf[i] = true;
        if (isClosure(a) && givesTime(b)) rightOf[i + 1] = true;
    }
    // What each giving phone gives per side, from the lengths before any change.
    std::vector<double> share(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const int sides = int(leftOf[i]) + int(rightOf[i]);
        if (sides > 0) share[i] = std::min(seconds, (phones[i].end - phones[i].start) / (2.0 * sides));
    }
    for (size_t i = 0; i < n; ++i) {
        if (leftOf[i]) {
            phones[i].end -= share[i];
            phones[i + 1].start = phones[i].end;
        }
        if (rightOf[i]) {
            phones[i].start += share[i];
            phones[i - 1].end = phones[i].start;
        }
    }
}

}  // namespace lipsync::training
