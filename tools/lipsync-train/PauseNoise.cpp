/*
 * Collects background noise from the silent stretches of labelled recordings and mixes it into
 * other recordings. FindPauses joins touching "sil" labels into stretches, shrinks each by a
 * margin and keeps the long ones. PauseNoisePool::Add cuts those stretches out of a recording,
 * removes their DC offset and scales each to unit RMS. Mix builds a noise track from seeded random
 * pool segments, resampled and faded, and adds it at a level set from the speech loudness and
 * snrDb. Mix returns false until Add has stored at least one segment.
 */
#include "tools/lipsync-train/PauseNoise.h"

#include <algorithm>
#include <cmath>

namespace lipsync::training {
namespace {

// The next number of a reproducible sequence (splitmix64).
uint64_t NextRandom(uint64_t& state) {
    // Advances the state on each call, so the same seed always gives the same sequence.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// Any label other than "sil" ends the current stretch, so only consecutive silence labels are
// joined.
std::vector<Stretch> FindPauses(const std::vector<TimedLabel>& phones, double minSeconds, double margin) {
    std::vector<Stretch> out;
    auto close = [&](const Stretch& s) {
        // The margin comes off both ends. For example, silence from 1.0 to 1.5 s with a 0.1 s
        // margin becomes 1.1 to 1.4 and is kept if minSeconds ≤ 0.3.
        const Stretch inner{s.start + margin, s.end - margin};
        if (inner.end - inner.start >= minSeconds) out.push_back(inner);
    };
    bool open = false;
    Stretch current;
    for (const TimedLabel& l : phones) {
        if (l.label != "sil") {
            if (open) close(current);
            open = false;
            continue;
        }
        // The 1 µs tolerance lets labels whose times were rounded still count as touching.
        if (open && l.start <= current.end + 1e-6) {
            current.end = std::max(current.end, l.end);
        } else {
            if (open) close(current);
            current = {l.start, l.end};
            open = true;
        }
    }
    if (open) close(current);
    return out;
}

void PauseNoisePool::Add(const std::vector<int16_t>& samples, uint32_t rate, const std::vector<Stretch>& pauses,
                         double minSeconds) {
    // A zero rate would divide by zero in the next line.
    if (rate == 0) return;
    const double total = double(samples.size()) / rate;
    for (const Stretch& p : pauses) {
        // Stretches are clipped to the recording, so labels running past its end do not read past
        // the samples.
        const double start = std::max(0.0, p.start), end = std::min(total, p.end);
        if (end - start < minSeconds) continue;
        // For example, 1.1 s at 16000 Hz rounds to sample 17600.
        const size_t first = static_cast<size_t>(std::llround(start * rate));
        const size_t last = std::min(samples.size(), static_cast<size_t>(std::llround(end * rate)));
        if (last <= first) continue;
        Segment s{rate, {}};
        s.samples.assign(samples.begin() + static_cast<std::ptrdiff_t>(first),
                         samples.begin() + static_cast<std::ptrdiff_t>(last));
        double mean = 0;
        for (float v : s.samples) mean += v;
        mean /= double(s.samples.size());
        double sum = 0;
        for (float& v : s.samples) {
            v = static_cast<float>(v - mean);  // a DC offset is not noise
            sum += double(v) * v;
        }
        const double rms = std::sqrt(sum / double(s.samples.size()));
        // On the int16 scale this is practically constant input, and dividing by such an RMS would
        // blow the segment up.
        if (rms < 1e-3) continue;  // digital silence
        // Unit RMS lets Mix set the level with a single gain.
        for (float& v : s.samples) v = static_cast<float>(v / rms);
        segments_.push_back(std::move(s));
    }
}

// Total length of the pool in seconds, with each segment measured at its own rate.
double PauseNoisePool::Seconds() const {
    double seconds = 0;
    for (const Segment& s : segments_) seconds += double(s.samples.size()) / s.rate;
    return seconds;
}

bool PauseNoisePool::Mix(std::vector<int16_t>& samples, uint32_t rate, double snrDb, uint64_t seed) const {
    if (segments_.empty() || rate == 0) return false;
    double sum = 0;
    int64_t loud = 0;
    // Only samples above 327, about 1 % of full scale, count, so pauses do not pull the speech
    // level down.
    for (int16_t v : samples)
        if (std::abs(int(v)) > 327) sum += double(v) * v, ++loud;
    // Gain is the speech RMS lowered by snrDb, and never below 1. An RMS of 3000 at 20 dB gives
    // 300, and audio with no loud samples gives 1.
    const double gain = std::max(1.0, std::sqrt(sum / double(std::max<int64_t>(loud, 1))) * std::pow(10.0, -snrDb / 20.0));
    // The noise track first, then brought to its level as a whole (resampling and fades change
    // the level of the pieces).
    const size_t fade = std::max<size_t>(1, rate / 200);
    // Fades last rate/200 samples, 5 ms, and at least one sample.
    std::vector<double> noise(samples.size());
    uint64_t state = seed;
    size_t at = 0;
    while (at < noise.size()) {
        // Segments are chosen with repeats, and the last one is cut off where the output ends.
        const Segment& s = segments_[NextRandom(state) % segments_.size()];
        // For example, an 8000 Hz segment in 16000 Hz output gives a step of 0.5.
        const double step = double(s.rate) / rate;  // segment samples per output sample
        // This counts the output samples that span the segment. For example, 100 samples at step
        // 0.5 give 99/0.5+1 = 199.
        const size_t length = std::max<size_t>(1, static_cast<size_t>(double(s.samples.size() - 1) / step) + 1);
        for (size_t k = 0; k < length && at < noise.size(); ++k, ++at) {
            const double x = double(k) * step;
            const size_t i = std::min(s.samples.size() - 1, static_cast<size_t>(x));
            const size_t j = std::min(s.samples.size() - 1, i + 1);
            double v = s.samples[i] + (s.samples[j] - s.samples[i]) * (x - double(i));
            // This is the distance to the nearer end of the piece. Values fade linearly to 0 at
            // both ends so joins do not click.
            const size_t edge = std::min(k, length - 1 - k);
            if (edge < fade) v *= double(edge) / double(fade);
            noise[at] = v;
        }
    }
    double power = 0;
    for (double v : noise) power += v * v;
    const double rms = std::sqrt(power / double(std::max<size_t>(noise.size(), 1)));
    // An all-zero noise track leaves the samples unchanged but still counts as a mix.
    if (rms <= 0) return true;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Dividing by the track's RMS brings the whole track to unit level before the gain.
        const double mixed = samples[i] + gain * noise[i] / rms;
        // Clamping keeps loud sums inside the int16 range instead of wrapping.
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(mixed), -32768L, 32767L));
    }
    return true;
}

}  // namespace lipsync::training
