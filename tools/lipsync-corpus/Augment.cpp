/*
 * Turns a clean recording into a degraded copy. DrawPlan draws an AugmentPlan from a Random, and
 * Augment applies it in a fixed order. Reverb and tilt run at the input rate; then come
 * resampling, scaling to the plan's peak, noise at an SNR set from the speech samples, a noise
 * floor, the telephone band, a DC offset with clamping, and 8-bit steps. Filters are biquads run
 * forward and backward, reverb is FFT convolution with a synthetic impulse response, and
 * resampling is a polyphase windowed sinc. Every stage draws from the one Random, so the stage
 * order fixes which numbers each stage gets.
 */
#include "tools/lipsync-corpus/Augment.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numeric>

namespace corpus {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Sums the series of ((x/2)^k / k!)^2 term by term, stopping once a term falls below 1e-12 of the
// sum or after 49 terms. The result feeds the Kaiser window in Resample.
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

// In-place radix-2 transform, so n must be a power of two, as Reverberate arranges. The inverse
// uses the opposite angle sign and divides by n, so a forward pass followed by an inverse pass
// gives back the input.
void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    // j tracks i with its bits reversed. Swapping only when i < j moves each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * kPi / double(len) * (inverse ? 1 : -1);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
    if (inverse)
        for (auto& v : a) v /= double(n);
}

void RunBiquad(std::vector<float>& x, const Biquad& f, bool backwards) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    const size_t n = x.size();
    for (size_t k = 0; k < n; ++k) {
        float& s = x[backwards ? n - 1 - k : k];
        const double in = s;
        const double out = f.b0 * in + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        s = static_cast<float>(out);
    }
}

// Divides every coefficient by a0 so that RunBiquad can leave a0 out.
Biquad Normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

// Rational resampling by L/M. Output sample j sits at input position j*M/L, whose whole part picks
// the first tap and whose remainder picks one of L precomputed phases. Example: 16000 to 8000 Hz
// gives L=1 and M=2, a cutoff of 0.235 cycles per input sample and half = ceil(6/0.235) = 26, so
// each output sums 52 inputs.
std::vector<float> Resample(const std::vector<float>& in, uint32_t from, uint32_t to) {
    if (from == to || in.empty()) return in;
    const uint64_t g = std::gcd(uint64_t(from), uint64_t(to));
    const uint64_t L = to / g, M = from / g;
    // Cut-off relative to the input rate; taps per side in input samples.
    const double cutoff = 0.5 * std::min(from, to) / double(from) * 0.94;  // cycles per input sample
    // A sinc with this cutoff crosses zero every 1/(2*cutoff) input samples, so each side spans 12
    // crossings.
    const int half = static_cast<int>(std::ceil(12.0 * 0.5 / cutoff));
    const double beta = 8.0;
    const double i0beta = BesselI0(beta);
    // Table: for each of the L phases, 2*half taps.
    std::vector<float> table(size_t(L) * 2 * half);
    for (uint64_t p = 0; p < L; ++p) {
        const double frac = double(p) / double(L);
        for (int k = 0; k < 2 * half; ++k) {
            // Taps run from -half+1 to half input samples around the fractional position frac.
            const double d = (k - half + 1) - frac;  // input index offset minus position
            const double r = d / half;
            const double window = std::fabs(r) >= 1 ? 0 : BesselI0(beta * std::sqrt(1 - r * r)) / i0beta;
            const double xarg = 2 * cutoff * d;
            const double sinc = std::fabs(xarg) < 1e-12 ? 1.0 : std::sin(kPi * xarg) / (kPi * xarg);
            // The factor 2*cutoff makes the taps of each phase sum to about 1, so the level is
            // kept.
            table[size_t(p) * 2 * half + k] = static_cast<float>(2 * cutoff * sinc * window);
        }
    }
    const size_t count = static_cast<size_t>(std::llround(double(in.size()) * to / from));
    std::vector<float> out(count);
    const int64_t n = static_cast<int64_t>(in.size());
    for (size_t j = 0; j < count; ++j) {
        const uint64_t pos = uint64_t(j) * M;
        const int64_t base = int64_t(pos / L);
        const float* taps = &table[size_t(pos % L) * 2 * half];
        double acc = 0;
        const int64_t first = base - half + 1;
        for (int k = 0; k < 2 * half; ++k) {
            const int64_t idx = first + k;
            // Taps that fall before the first or after the last input sample add nothing, as if
            // the input were padded with zeros.
            if (idx >= 0 && idx < n) acc += double(taps[k]) * in[size_t(idx)];
        }
        out[j] = static_cast<float>(acc);
    }
    return out;
}

Biquad Biquad::LowPass(double rate, double cutoff, double q) {
    const double w = 2 * kPi * cutoff / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return Normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::HighPass(double rate, double cutoff, double q) {
    const double w = 2 * kPi * cutoff / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    return Normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::HighShelf(double rate, double corner, double gainDb) {
    const double A = std::pow(10.0, gainDb / 40), w = 2 * kPi * corner / rate, c = std::cos(w);
    const double alpha = std::sin(w) / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(A) * alpha;
    return Normalised(A * ((A + 1) + (A - 1) * c + sa), -2 * A * ((A - 1) + (A + 1) * c),
                      A * ((A + 1) + (A - 1) * c - sa), (A + 1) - (A - 1) * c + sa, 2 * ((A - 1) - (A + 1) * c),
                      (A + 1) - (A - 1) * c - sa);
}

// A forward pass followed by a backward pass cancels the phase shift but squares the magnitude
// response, so the level change in dB is twice that of one pass.
void FilterZeroPhase(std::vector<float>& x, const Biquad& f) {
    RunBiquad(x, f, false);
    RunBiquad(x, f, true);
}

// The 3400 Hz low-pass needs a Nyquist frequency above 3400 Hz, so it is skipped for rates of 7000
// Hz and below; at 8000 Hz it runs.
void TelephoneBand(std::vector<float>& x, uint32_t rate) {
    FilterZeroPhase(x, Biquad::HighPass(rate, 300));
    if (rate > 7000) FilterZeroPhase(x, Biquad::LowPass(rate, 3400));
}

// Builds a noise impulse response of rt60*rate taps, at least 2, and convolves through the FFT.
// Example: rt60 0.3 at 16000 Hz gives 4800 taps, and at t = rt60 the factor 10^(-3t/rt60) is
// 10^-3, or -60 dB. The output keeps the input's length, so the tail past the end is dropped.
void Reverberate(std::vector<float>& x, uint32_t rate, double rt60, double directToReverbDb, Random& random) {
    if (x.empty()) return;
    const size_t taps = std::max<size_t>(2, static_cast<size_t>(rt60 * rate));
    std::vector<double> ir(taps);
    double energy = 0;
    for (size_t k = 1; k < taps; ++k) {
        // -60 dB after rt60 seconds; a short rise so early reflections come after 1-5 ms.
        const double t = double(k) / rate;
        // The envelope climbs from 0 to full over the first 4 ms.
        const double rise = std::min(1.0, t / 0.004);
        ir[k] = random.Gaussian() * std::pow(10.0, -3.0 * t / rt60) * rise;
        energy += ir[k] * ir[k];
    }
    // Scales the tail's energy to drrDb below the direct tap's energy of 1; at 12 dB the tail's
    // energy becomes about 0.063.
    const double scale = energy > 0 ? std::pow(10.0, -directToReverbDb / 20) / std::sqrt(energy) : 0;
    for (double& v : ir) v *= scale;
    // Set after scaling so the direct sound stays at 1; the loop above left index 0 at zero.
    ir[0] = 1.0;
    size_t n = 1;
    while (n < x.size() + taps) n <<= 1;
    std::vector<std::complex<double>> a(n), b(n);
    for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    for (size_t i = 0; i < taps; ++i) b[i] = ir[i];
    Fft(a, false);
    Fft(b, false);
    for (size_t i = 0; i < n; ++i) a[i] *= b[i];
    Fft(a, true);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(a[i].real());
}

// Gaussian white noise is either left as it is, shaped to pink by a filter bank, or integrated
// with a leak of 0.995 into brown noise. The whole buffer is then scaled to the exact rms asked
// for, and an rms of 0 gives silence.
std::vector<float> MakeNoise(size_t count, NoiseColour colour, double rms, Random& random) {
    std::vector<float> out(count);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, brown = 0;
    for (size_t i = 0; i < count; ++i) {
        const double w = random.Gaussian();
        double v = w;
        if (colour == NoiseColour::Pink) {  // Paul Kellet's filter
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
            // b6 is updated after it is used, so it adds the previous sample's share.
            b6 = w * 0.115926;
        } else if (colour == NoiseColour::Brown) {
            brown = 0.995 * brown + w * 0.1;
            v = brown;
        }
        out[i] = static_cast<float>(v);
    }
    // Brown noise wanders slowly: remove its mean so it adds no offset of its own.
    if (colour == NoiseColour::Brown && count) {
        double mean = 0;
        for (float v : out) mean += v;
        mean /= double(count);
        for (float& v : out) v = static_cast<float>(v - mean);
    }
    const double now = Rms(out);
    if (now > 0)
        for (float& v : out) v = static_cast<float>(v * rms / now);
    return out;
}

// end is clamped to the vector's size, and an empty range gives 0.
double Rms(const std::vector<float>& x, size_t begin, size_t end) {
    end = std::min(end, x.size());
    if (begin >= end) return 0;
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(end - begin));
}

void Quantise8(std::vector<float>& x) {
    // Rounds to steps of 1/128 within -128..127 steps. For example, 0.5 becomes 64/128, and 1.0
    // would be 128 steps, so it is clamped to 127/128.
    for (float& v : x) v = static_cast<float>(std::clamp(std::round(double(v) * 128.0), -128.0, 127.0) / 128.0);
}

std::string AugmentPlan::Describe() const {
    static const char* colours[] = {"white", "pink", "brown"};
    char buf[320];
    // Each std::to_string temporary lives until the call ends, so its c_str pointer stays valid
    // inside snprintf. Text longer than the buffer is cut at 319 characters.
    std::snprintf(buf, sizeof buf, "rate=%u peak=%.1fdB reverb=%s tilt=%s noise=%s floor=%.1fdB(re peak) tel=%d dc=%.4f 8bit=%d",
                  rate, peakDb, reverb ? (std::to_string(rt60) + "/" + std::to_string(drrDb)).c_str() : "no",
                  tilt ? std::to_string(tiltDb).c_str() : "no",
                  noise ? (std::string(colours[int(colour)]) + "@" + std::to_string(snrDb)).c_str() : "no", floorDb,
                  telephone ? 1 : 0, dcOffset, eightBit ? 1 : 0);
    return buf;
}

// Draws each field whether or not its flag is set, except that the DC offset value is drawn only
// when its chance succeeds. The index from rateWeights is used in rates, so rates needs at least
// as many entries as rateWeights.
AugmentPlan DrawPlan(Random& random, const std::vector<uint32_t>& rates, const std::vector<double>& rateWeights,
                     double telephoneChance) {
    AugmentPlan p;
    p.rate = rates[random.Weighted(rateWeights)];
    p.peakDb = random.Uniform(-30, -1);
    p.reverb = random.Chance(0.3);
    p.rt60 = random.Uniform(0.1, 0.5);
    p.drrDb = random.Uniform(0, 12);
    p.tilt = random.Chance(0.4);
    p.tiltDb = random.Uniform(-9, 6);
    p.noise = random.Chance(0.6);
    p.colour = static_cast<NoiseColour>(random.Index(3));
    p.snrDb = random.Uniform(5, 40);
    p.floorDb = random.Uniform(-75, -45);
    p.telephone = random.Chance(telephoneChance);
    p.dcOffset = random.Chance(0.2) ? random.Uniform(-0.02, 0.02) : 0.0;
    p.eightBit = random.Chance(0.08);
    // 8-bit recordings were made loud: at -30 dBFS speech would keep only a few steps.
    if (p.eightBit) p.peakDb = std::max(p.peakDb, -12.0);
    return p;
}

// Reverb and tilt run before resampling so that speechMask, one flag per input sample, still lines
// up when the speech level is measured.
std::vector<float> Augment(const std::vector<float>& clean, uint32_t rate, const std::vector<bool>& speechMask,
                           const AugmentPlan& plan, Random& random) {
    std::vector<float> x = clean;
    if (plan.reverb) Reverberate(x, rate, plan.rt60, plan.drrDb, random);
    if (plan.tilt) FilterZeroPhase(x, Biquad::HighShelf(rate, std::min(1500.0, rate * 0.2), plan.tiltDb));
    // Speech level over the phones (not the pauses), measured before resampling.
    double speechSum = 0;
    size_t speechCount = 0;
    for (size_t i = 0; i < x.size() && i < speechMask.size(); ++i)
        if (speechMask[i]) speechSum += double(x[i]) * x[i], ++speechCount;
    x = Resample(x, rate, plan.rate);
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    // A silent input keeps a gain of 1.
    const double gain = peak > 0 ? std::pow(10.0, plan.peakDb / 20) / peak : 1.0;
    for (float& v : x) v = static_cast<float>(v * gain);
    // The speech rms is carried through the gain; at an snrDb of 20 the added noise has 0.1 of
    // that rms. With no masked samples it is 0, and no SNR noise is added.
    const double speechRms = speechCount ? std::sqrt(speechSum / double(speechCount)) * gain : 0.0;
    if (plan.noise && speechRms > 0) {
        const std::vector<float> n = MakeNoise(x.size(), plan.colour, speechRms * std::pow(10.0, -plan.snrDb / 20), random);
        for (size_t i = 0; i < x.size(); ++i) x[i] += n[i];
    }
    {
        // The floor's rms is at peakDb plus floorDb, in dB relative to full scale. Example: -6 and
        // -60 give -66 dB, about 0.0005.
        const std::vector<float> n = MakeNoise(x.size(), random.Chance(0.5) ? NoiseColour::White : NoiseColour::Pink,
                                               std::pow(10.0, (plan.peakDb + plan.floorDb) / 20), random);
        for (size_t i = 0; i < x.size(); ++i) x[i] += n[i];
    }
    // Band-limiting comes after the noise, so the noise is band-limited too.
    if (plan.telephone) TelephoneBand(x, plan.rate);
    // Adds the offset, then clamps to the 16-bit range, -1 to 32767/32768.
    for (float& v : x) v = std::clamp(static_cast<float>(v + plan.dcOffset), -1.0f, 32767.0f / 32768.0f);
    if (plan.eightBit) Quantise8(x);
    return x;
}

}  // namespace corpus
