#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lipsync-corpus/Random.h"

namespace corpus {

// Band-limited resampling with a Kaiser-windowed sinc (polyphase, any rational ratio, up or
// down). The filter is symmetric, so nothing moves in time; the output holds
// round(n * to / from) samples.
std::vector<float> Resample(const std::vector<float>& in, uint32_t from, uint32_t to);

// A second-order section (RBJ cookbook designs) run forwards and then backwards, so the
// filter adds no delay (zero phase, the magnitude response squared).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    static Biquad LowPass(double rate, double cutoff, double q = 0.7071);
    static Biquad HighPass(double rate, double cutoff, double q = 0.7071);
    static Biquad HighShelf(double rate, double corner, double gainDb);
};
void FilterZeroPhase(std::vector<float>& x, const Biquad& f);

// The telephone band: 300..3400 Hz.
void TelephoneBand(std::vector<float>& x, uint32_t rate);

// A small room: exponentially decaying noise (rt60 seconds) after a unit direct path at
// lag 0, the reverberant part `directToReverbDb` below the direct sound. Output length
// equals input length (the tail past the end is cut).
void Reverberate(std::vector<float>& x, uint32_t rate, double rt60, double directToReverbDb, Random& random);

enum class NoiseColour { White, Pink, Brown };
// Noise of the colour at the given RMS (full scale 1.0).
std::vector<float> MakeNoise(size_t count, NoiseColour colour, double rms, Random& random);

double Rms(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX);

// Rounds to 8-bit steps (1/128 of full scale), clipping at full scale.
void Quantise8(std::vector<float>& x);

// The augmentation chosen for one item (written down in the log for reproducibility).
struct AugmentPlan {
    uint32_t rate = 16000;          // item rate
    double peakDb = -3;             // speech peak after gain, dBFS
    bool reverb = false;
    double rt60 = 0.3, drrDb = 6;
    bool tilt = false;
    double tiltDb = 0;              // high-shelf gain above 1500 Hz
    bool noise = false;
    NoiseColour colour = NoiseColour::White;
    double snrDb = 30;
    double floorDb = -60;           // low-level noise everywhere (RMS, dB below the speech peak)
    bool telephone = false;
    double dcOffset = 0;
    bool eightBit = false;

    std::string Describe() const;
};

// Draws a plan: rates from `rates`; telephone band with probability `telephoneChance`.
AugmentPlan DrawPlan(Random& random, const std::vector<uint32_t>& rates, const std::vector<double>& rateWeights,
                     double telephoneChance);

// Applies the plan to clean speech at `rate`: reverberation and tilt at the source rate,
// resampling to plan.rate, gain, noise, telephone band, DC offset, 8-bit steps. Times stay
// where they were: the result lasts round(n * plan.rate / rate) samples. `speechMask`
// marks the source samples inside phones other than silence (for the SNR).
std::vector<float> Augment(const std::vector<float>& clean, uint32_t rate, const std::vector<bool>& speechMask,
                           const AugmentPlan& plan, Random& random);

}  // namespace corpus
