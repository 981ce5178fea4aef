/*
 * Keeps a time-ordered list of speech-target keys and evaluates the curve between each pair as a
 * cubic Bezier in value over a parameter that runs linearly in time. Insert keeps the order that
 * the binary searches in Evaluate and Sum rely on. SetFlatHandles and Sum write the handle values
 * that Evaluate reads; handle times are used only by InSlope and OutSlope. Sum samples several
 * curves at every distinct key time, adds their values and slopes, drops interior keys of flat
 * runs and rebuilds the handles so each key's handle line carries the summed slope.
 */
#include "lipsync/keys/KeyCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lipsync/ErrorType.h"
#include "lipsync/util/Scores.h"

namespace lipsync {
namespace {
// Values within kSnapEpsilon of zero come back as exactly 0, so rounding noise in the Bezier sums
// does not appear as tiny values or slopes.
double snap(double v) { return std::fabs(v) < kSnapEpsilon ? 0.0 : v; }
}  // namespace

int32_t KeyCurve::Insert(const SpeechTargetKey& key) {
    const int32_t t = key.GetTime();
    // In the common in-order case the key is appended without a search, and a key whose time
    // equals the last key's time also goes at the end.
    if (keys_.empty() || t >= keys_.back().GetTime()) {
        keys_.push_back(key);
    } else {
        // Before the first key whose time is later than t.
        auto at = std::upper_bound(keys_.begin(), keys_.end(), t,
                                   [](int32_t time, const SpeechTargetKey& k) { return time < k.GetTime(); });
        keys_.insert(at, key);
    }
    return eetSuccess;
}

int32_t KeyCurve::FirstTime() const {
    return keys_.empty() ? std::numeric_limits<int32_t>::max() : keys_.front().GetTime();
}

int32_t KeyCurve::LastTime() const {
    return keys_.empty() ? std::numeric_limits<int32_t>::min() : keys_.back().GetTime();
}

KeyCurve::Point KeyCurve::Evaluate(double x) const {
    // Outside [FirstTime, LastTime], and on an empty curve, the result is value 0 and slope 0
    // rather than the nearest key's value.
    if (keys_.empty() || x < FirstTime() || x > LastTime()) return {};
    if (keys_.size() == 1) return {keys_[0].GetValue(), 0.0};
    auto after = std::upper_bound(keys_.begin(), keys_.end(), x,
                                  [](double time, const SpeechTargetKey& k) { return time < k.GetTime(); });
    size_t j = static_cast<size_t>(after - keys_.begin());
    // upper_bound finds the first key later than x, and since x >= FirstTime that key is never the
    // first, so j-1 starts the segment. When x equals the last time the search returns end() and
    // the last two keys form the segment; for keys at 0 and 100 and x=100, j becomes 0.
    j = j >= keys_.size() ? keys_.size() - 2 : j - 1;
    const SpeechTargetKey& a = keys_[j];
    const SpeechTargetKey& b = keys_[j + 1];
    const double t0 = a.GetTime(), t1 = b.GetTime();
    // Keys of equal time at the very end: the curve has arrived at the later key.
    if (t1 == t0) return {snap(b.GetValue()), 0.0};
    // s runs from 0 to 1 across the segment. Only handle values enter the curve, not handle times,
    // so the curve advances linearly in time.
    const double s = (x - t0) / (t1 - t0);
    const double p0 = a.GetValue(), p1 = a.GetOutHandle().value, p2 = b.GetInHandle().value, p3 = b.GetValue();
    // The Bernstein form expanded to p0+c1·s+c2·s²+c3·s³. For keys (0,0) and (100,1) with flat
    // handles, p1=0 and p2=1, giving c1=0, c2=3 and c3=-2; at x=50, s=0.5 and the value is
    // 0.75-0.25=0.5.
    const double c1 = 3.0 * (p1 - p0);
    const double c2 = 3.0 * (p0 - 2.0 * p1 + p2);
    const double c3 = p3 - p0 + 3.0 * p1 - 3.0 * p2;
    Point out;
    out.value = snap(p0 + c1 * s + c2 * s * s + c3 * s * s * s);
    // dB/ds divided by the segment's duration gives value per ms; in the same example at x=50,
    // (3-1.5)/100 = 0.015.
    out.slope = snap((c1 + 2.0 * c2 * s + 3.0 * c3 * s * s) / (t1 - t0));
    return out;
}

double KeyCurve::InSlope(int32_t index) const {
    if (index < 0 || index >= GetCount()) throw eetRangeFailure;
    const SpeechTargetKey& k = keys_[static_cast<size_t>(index)];
    const KeyHandle& in = k.GetInHandle();
    const KeyHandle& out = k.GetOutHandle();
    // Uses the slope of the line from the in handle to the key, falls back to the out handle's
    // line when only that handle is set, and returns 0 when neither handle is mode 1. For example,
    // key (100,1) with in handle (90,0.5) gives 0.5/10 = 0.05.
    if (in.mode == 1) return snap((k.GetValue() - in.value) / (k.GetTime() - in.time));
    if (out.mode == 1) return snap((out.value - k.GetValue()) / (out.time - k.GetTime()));
    return 0.0;
}

double KeyCurve::OutSlope(int32_t index) const {
    if (index < 0 || index >= GetCount()) throw eetRangeFailure;
    const SpeechTargetKey& k = keys_[static_cast<size_t>(index)];
    const KeyHandle& in = k.GetInHandle();
    const KeyHandle& out = k.GetOutHandle();
    // This mirrors InSlope with the out handle taking priority, so a key with only one handle set
    // reports the same slope on both sides.
    if (out.mode == 1) return snap((out.value - k.GetValue()) / (out.time - k.GetTime()));
    if (in.mode == 1) return snap((k.GetValue() - in.value) / (k.GetTime() - in.time));
    return 0.0;
}

int32_t KeyCurve::SetFlatHandles() {
    const size_t n = keys_.size();
    const KeyHandle none{0, 0.0, 0.0};
    // A single key has no neighbour, so both of its handles are cleared. An empty curve skips the
    // loop below and also succeeds.
    if (n == 1) {
        keys_[0].SetInHandle(none);
        keys_[0].SetOutHandle(none);
        return eetSuccess;
    }
    const double third = 1.0 / 3.0;
    for (size_t k = 0; k < n; ++k) {
        SpeechTargetKey& key = keys_[k];
        const double t = key.GetTime(), v = key.GetValue();
        if (k == 0) {
            key.SetInHandle(none);
        } else {
            // The in handle sits a third of the way back to the previous key and the out handle a
            // third of the way toward the next. Both are at the key's own value, so the curve has
            // zero slope at every key. For keys at 0, 90 and 300, key 1 gets handles at times 60
            // and 160.
            key.SetInHandle({1, t - (t - keys_[k - 1].GetTime()) * third, v});
        }
        if (k == n - 1) {
            key.SetOutHandle(none);
        } else {
            key.SetOutHandle({1, t + (keys_[k + 1].GetTime() - t) * third, v});
        }
    }
    return eetSuccess;
}

int32_t KeyCurve::Sum(std::span<const KeyCurve> inputs, KeyCurve& output) {
    output.Clear();
    std::vector<int32_t> times;
    for (const KeyCurve& c : inputs)
        for (const SpeechTargetKey& k : c.keys_) times.push_back(k.GetTime());
    // When no input has any keys, the output is left empty and the call succeeds.
    if (times.empty()) return eetSuccess;
    std::stable_sort(times.begin(), times.end());
    // Duplicate times are removed so that inputs sharing a key time produce a single output key.
    times.erase(std::unique(times.begin(), times.end()), times.end());

    // value and slope at every distinct time, summed curve by curve in input order
    // (a curve adds nothing outside its own span).
    const size_t n = times.size();
    std::vector<double> values(n, 0.0), slopes(n, 0.0);
    for (const KeyCurve& c : inputs) {
        if (c.keys_.empty()) continue;
        // Only times inside this curve's own span are visited, since Evaluate returns zeros
        // outside it anyway. At an interior shared time, the slope comes from the segment that
        // starts there.
        auto first = std::lower_bound(times.begin(), times.end(), c.FirstTime());
        auto last = std::upper_bound(times.begin(), times.end(), c.LastTime());
        for (auto it = first; it != last; ++it) {
            Point p = c.Evaluate(*it);
            const size_t i = static_cast<size_t>(it - times.begin());
            values[i] += p.value;
            slopes[i] += p.slope;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // New keys start with the default handles, and the final loop replaces every one of them.
        SpeechTargetKey key;
        key.SetTime(times[i]);
        key.SetValue(values[i]);
        output.keys_.push_back(key);
    }

    // Thin flat runs: a key between two keys of the same value goes.
    if (output.keys_.size() >= 3) {
        size_t k = 1;
        double prev = output.keys_[0].GetValue();
        while (k < output.keys_.size() - 1) {
            const double v = output.keys_[k].GetValue();
            // prev holds the value of the last kept key before k and is not updated when a key is
            // erased, so a flat run collapses onto its two ends. For example, values 0,0,0,1 at
            // times 0,100,200,300 lose the key at 100 and keep the keys at 0, 200 and 300.
            if (std::fabs(v - prev) >= kSnapEpsilon) {
                prev = v;
                ++k;
            } else if (std::fabs(v - output.keys_[k + 1].GetValue()) >= kSnapEpsilon) {
                ++k;
            } else {
                // A middle key of a flat run whose summed slope is not 0 means the inputs are not
                // flat there. The call returns at once, leaving output partly built.
                if (slopes[k] != 0.0) return eetCatastrophicFailure;
                output.keys_.erase(output.keys_.begin() + static_cast<std::ptrdiff_t>(k));
                // slopes is erased in step with the keys so that slopes[k] keeps matching
                // output.keys_[k] in the handle pass below.
                slopes.erase(slopes.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }

    // Handles from the summed slopes, a third of the way to each neighbour.
    const size_t m = output.keys_.size();
    const KeyHandle none{0, 0.0, 0.0};
    for (size_t k = 0; k < m; ++k) {
        SpeechTargetKey& key = output.keys_[k];
        const double t = key.GetTime(), v = key.GetValue(), s = slopes[k];
        if (k == 0) {
            key.SetInHandle(none);
        } else {
            const double d = t - output.keys_[k - 1].GetTime();
            // Handle values sit at v minus or plus s·d/3, so InSlope and OutSlope give back the
            // summed slope s. For example, s=0.015 and d=50 put the out handle 0.25 above the key.
            key.SetInHandle({1, t - d / 3.0, v - s * d / 3.0});
        }
        if (k == m - 1) {
            key.SetOutHandle(none);
        } else {
            const double d = output.keys_[k + 1].GetTime() - t;
            key.SetOutHandle({1, t + d / 3.0, v + s * d / 3.0});
        }
    }
    return eetSuccess;
}

}  // namespace lipsync
