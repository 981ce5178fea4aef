#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/training/LabelFiles.h"

namespace lipsync::training {

// A stretch of a recording, in seconds.
struct Stretch {
    double start = 0, end = 0;
};

// The pauses of a phone list: its silence ("sil", neighbouring ones joined) with `margin` taken
// off each side, so that breath and the edges of the speech stay out, kept when at least
// `minSeconds` remain. Labels are expected in time order.
std::vector<Stretch> FindPauses(const std::vector<TimedLabel>& phones, double minSeconds, double margin);

// Noise for training copies taken from the pauses of real recordings: the hum, hiss and room of
// the places people record in, which generated white noise lacks.
class PauseNoisePool {
public:
    // Adds the pauses of one recording (mono 16-bit samples at `rate`). A stretch is cut to the
    // samples; one shorter than `minSeconds` after that, or without a sample other than zero
    // (digital silence has no noise to give), is left out. Each is kept at a common level.
    void Add(const std::vector<int16_t>& samples, uint32_t rate, const std::vector<Stretch>& pauses,
             double minSeconds);

    size_t Count() const { return segments_.size(); }
    double Seconds() const;

    // Adds noise from the pool to `samples` (mono at `rate`) at `snrDb` below the RMS of the
    // samples louder than 1 % of full scale: pauses in an order drawn from `seed`, each brought
    // to `rate` by linear interpolation and faded in and out over 5 ms, end to end over the whole
    // length; the sum is clipped to 16 bits. The same seed gives the same noise. False when the
    // pool is empty or the rate is 0.
    bool Mix(std::vector<int16_t>& samples, uint32_t rate, double snrDb, uint64_t seed) const;

private:
    struct Segment {
        uint32_t rate = 0;
        std::vector<float> samples;  // RMS 1
    };
    std::vector<Segment> segments_;
};

}  // namespace lipsync::training
