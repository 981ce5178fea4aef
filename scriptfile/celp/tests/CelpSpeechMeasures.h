#pragma once
// Quality measures of coded speech, shared by the codec tests and the quality bench. The
// coded speech is compared with what the coder keeps of its input, `lag` samples later.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "scriptfile/celp/Celp.h"
#include "scriptfile/celp/CelpFilters.h"

namespace celp {

// What the coder keeps of its input: the encoder's and the decoder's high-pass filter both
// act on it, and their low-frequency phase shift alone would cost about 4 dB.
inline std::vector<int16_t> TwiceHighPassed(const std::vector<int16_t>& speech) {
    std::vector<float> filtered(speech.begin(), speech.end());
    HighPassFilter first, second;
    first.Run(filtered.data(), static_cast<int>(filtered.size()));
    second.Run(filtered.data(), static_cast<int>(filtered.size()));
    std::vector<int16_t> out(filtered.size());
    for (size_t i = 0; i < filtered.size(); ++i) out[i] = static_cast<int16_t>(std::lrint(filtered[i]));
    return out;
}

// Segmental SNR (dB) over 240-sample frames of the reference with enough energy, each
// frame's SNR held to -10..35 dB.
inline double SegmentalSnr(const std::vector<int16_t>& ref, const std::vector<int16_t>& out, size_t lag) {
    double total = 0;
    int frames = 0;
    for (size_t start = 0; start + kCelpFrameSamples <= ref.size() && start + lag + kCelpFrameSamples <= out.size();
         start += kCelpFrameSamples) {
        double signal = 0, noise = 0;
        for (int n = 0; n < kCelpFrameSamples; ++n) {
            const double x = ref[start + n];
            const double y = out[start + lag + n];
            signal += x * x;
            noise += (x - y) * (x - y);
        }
        if (signal < 1e6 * kCelpFrameSamples / 100) continue;  // below about -50 dB full scale
        total += std::clamp(10.0 * std::log10(signal / std::max(noise, 1.0)), -10.0, 35.0);
        ++frames;
    }
    return frames ? total / frames : 0.0;
}

// Mean log-spectral distance (dB) over the same frames: Hann-windowed spectra at 64 bins
// up to 3.9 kHz.
inline double LogSpectralDistance(const std::vector<int16_t>& ref, const std::vector<int16_t>& out, size_t lag) {
    constexpr int kBins = 64;
    double total = 0;
    int frames = 0;
    auto spectrum = [&](const int16_t* x, double* power) {
        for (int k = 1; k <= kBins; ++k) {
            double re = 0, im = 0;
            for (int n = 0; n < kCelpFrameSamples; ++n) {
                const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (kCelpFrameSamples - 1));
                const double angle = std::numbers::pi * k * n / (kBins + 1);
                re += w * x[n] * std::cos(angle);
                im -= w * x[n] * std::sin(angle);
            }
            power[k - 1] = re * re + im * im;
        }
    };
    for (size_t start = 0; start + kCelpFrameSamples <= ref.size() && start + lag + kCelpFrameSamples <= out.size();
         start += kCelpFrameSamples) {
        double signal = 0;
        for (int n = 0; n < kCelpFrameSamples; ++n) signal += double(ref[start + n]) * ref[start + n];
        if (signal < 1e6 * kCelpFrameSamples / 100) continue;
        double a[kBins], b[kBins];
        spectrum(&ref[start], a);
        spectrum(&out[start + lag], b);
        // Both spectra get a floor 50 dB below the reference's peak, so that bins the
        // reference leaves empty do not dominate.
        const double floor = *std::max_element(a, a + kBins) * 1e-5 + 1.0;
        double sum = 0;
        for (int k = 0; k < kBins; ++k) {
            const double d = 10.0 * std::log10((a[k] + floor) / (b[k] + floor));
            sum += d * d;
        }
        total += std::sqrt(sum / kBins);
        ++frames;
    }
    return frames ? total / frames : 1e9;
}

}  // namespace celp
