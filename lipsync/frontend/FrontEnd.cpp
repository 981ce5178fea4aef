/*
 * Turns audio into per-frame features. SetUp picks the settings for the rate and builds the Hann
 * window and warping map. Frame turns one window into log energy and 12 cepstra, by way of a
 * pitch-smoothed, cube-root-compressed, warped spectrum and LPC, and Release frees the buffers.
 * Run drives the framer through these steps and writes each record one index behind its frame,
 * because Frame outputs the previous frame's values. TFeatureNormaliser then standardises each
 * value over the frames that are not silent.
 */
#include "lipsync/frontend/FrontEnd.h"

#include <cmath>

#include "lipsync/frontend/Dsp.h"
#include "lipsync/frontend/Fft.h"
#include "lipsync/frontend/FrameSource.h"
#include "lipsync/util/Fatal.h"

namespace lipsync {

FrontEndSettings FrontEndSettingsFor(uint32_t rate) {
    if (rate == 16000) return {256, 512, 8000.0f, 256, 256, 53, 13, 12};
    // Any rate but 16000 uses the narrowband column; binsAnalysed scales 3500 Hz to a 256-point
    // spacing, lround(256 * 3500 / 8000) = 112, and the shortest pitch lag, rate / 300, is 26 at
    // 8000 Hz.
    FrontEndSettings s{128, 256, 3500.0f, 128, 0, static_cast<int32_t>(rate / 300), 13, 12};
    s.binsAnalysed = static_cast<int32_t>(std::lround(256.0 * 3500.0 / rate));
    return s;
}

float WarpingAlpha(int32_t binsAnalysed, uint32_t rate, int32_t bins) {
    // f is the frequency spanned by the analysed bins: 256 * 16000 / 256 = 16000 at 16 kHz, and
    // 112 * 8000 / 128 = 7000 at 8 kHz.
    float f = static_cast<float>(static_cast<double>(binsAnalysed) * rate / bins);
    double a0 = 1.0211 * std::sqrt((2.0 / M_PI) * std::atan(7.6e-5 * f)) - 0.19877;
    // Mapping a0 to g and back yields a0 again, rounded through single precision.
    float g = static_cast<float>((1.0 + a0) / (1.0 - a0));
    return static_cast<float>((static_cast<double>(g) - 1.0) / (static_cast<double>(g) + 1.0));
}

void TFrontEnd::SetUp(uint32_t rate) {
    settings_ = FrontEndSettingsFor(rate);
    const FrontEndSettings& s = settings_;
    if (s.step % 2 != 0) Sfatal("frame length must be even: %d\n", s.step);
    if (Slog2(s.window) < 0) Sfatal("window length must be a power of two: %d\n", s.window);
    if (s.window < s.step) Sfatal("window length (%d) < frame length (%d)\n", s.window, s.step);
    // With the narrowband column, any rate under 7000 Hz stops here, since 3500 Hz then exceeds
    // half the rate.
    if (s.maxFrequency > rate / 2.0f)
        Sfatal("maximum frequency (%.1f) > half sample frequency (%%.1f)\n", static_cast<double>(s.maxFrequency));
    hann_ = Shanning(s.window);
    work_.assign(static_cast<size_t>(s.window), 0.0f);
    power_.assign(static_cast<size_t>(s.window), 0.0f);
    compressed_.assign(static_cast<size_t>(s.binsAnalysed), 0.0f);
    // The map turns the compressed spectrum into lags autocorrelation values on the warped
    // frequency axis.
    map_ = SbilinearMkMap(s.binsAnalysed, s.lags, WarpingAlpha(s.binsAnalysed, rate, s.bins), 0.0f);
    haveHeld_ = false;
}

void TFrontEnd::Release() {
    hann_.clear();
    work_.clear();
    power_.clear();
    smoothing_.clear();
    compressed_.clear();
    map_ = SArray2d<float>();
    haveHeld_ = false;
}

void TFrontEnd::Frame(const float* window, FeatureRecord& out) {
    const int32_t w = settings_.window, half = w / 2;
    double energy = 0.0;
    for (int32_t i = 0; i < w; ++i) {
        work_[i] = window[i] * hann_[i];
        energy += static_cast<double>(work_[i]) * work_[i];
    }
    // The 0.5 floor makes an all-zero window give exactly log(0.5), the value Normalise treats as
    // silence.
    float e = static_cast<float>(std::log(0.5 + energy / w));
    Srfft(work_.data(), work_.data(), w);
    // Spowspec yields |X[k]|^2 for k < half; mirroring those values and adding the X[n/2] term
    // from slot 1 gives a symmetric power spectrum over all w bins, whose transform is real.
    Spowspec(work_.data(), power_.data(), half);
    for (int32_t k = 1; k < half; ++k) power_[w - k] = power_[k];
    power_[half] = work_[1] * work_[1];
    // Autocorrelation of the frame; the strongest lag at or above the shortest pitch lag.
    std::vector<float>& acf = smoothing_;
    // The smoothing_ buffer is used as scratch here; only the real parts acf[2k] are read, as the
    // lag-k autocorrelation.
    acf.assign(power_.begin(), power_.end());
    Srfft(acf.data(), acf.data(), w);
    int32_t lag = settings_.minPitchLag;
    // Ties keep the earlier lag, and lags of half or more are never considered; a 100-sample pulse
    // train at 16 kHz yields 100.
    for (int32_t k = lag + 1; k < half; ++k)
        if (acf[2 * k] > acf[2 * lag]) lag = k;
    lastLag_ = lag;
    // Smooth the spectrum over one pitch harmonic and compress it.
    int32_t h = static_cast<int32_t>(std::floor(static_cast<double>(w) / lag + 0.5));
    int32_t taps = 2 * h - 1;
    std::vector<float> smooth(static_cast<size_t>(taps));
    double total = 0.0;
    for (int32_t i = 0; i < taps; ++i) {
        smooth[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / taps));
        total += smooth[i];
    }
    for (float& v : smooth) v = static_cast<float>(v / total);
    for (int32_t j = 0; j < settings_.binsAnalysed; ++j) {
        double sum = 0.5;
        // The kernel is centred on bin j (index h - 1 when k = j) and clipped at 0 and at half;
        // the 0.5 floor keeps the cube root away from zero.
        for (int32_t k = std::max(0, j - h + 1); k < std::min(half, j + h); ++k)
            sum += static_cast<double>(smooth[h - 1 + j - k]) * power_[k];
        compressed_[j] = static_cast<float>(std::cbrt(sum));
    }
    for (int32_t l = 0; l < settings_.lags; ++l)
        autocorr_[l] = Sdot(map_[static_cast<uint32_t>(l)], compressed_.data(), settings_.binsAnalysed);
    Sacf2lpc(autocorr_, reflection_, lpc_, settings_.order);
    Slpc2cep(lpc_, settings_.order, cepstrum_, settings_.order);
    // Output lags one frame behind: the first call only fills held_ and reports flag 255, so
    // Finish must emit the last frame.
    if (haveHeld_) {
        out.flag = 0;
        std::copy(held_, held_ + kFeatureCount, out.value);
    } else {
        out.flag = kFlagNoFrame;
    }
    held_[0] = e;
    std::copy(cepstrum_, cepstrum_ + 12, held_ + 1);
    haveHeld_ = true;
}

void TFrontEnd::Finish(FeatureRecord& out) {
    out.flag = kFlagLast;
    std::copy(held_, held_ + kFeatureCount, out.value);
}

int32_t TFrontEnd::Run(const TDigitalAudio& audio, FeatureArray& features) {
    // SetUp must run first, because the framer takes its step and window from settings_.
    SetUp(audio.GetSampleRate());
    TFrameSource source(audio, settings_.step, settings_.window);
    std::vector<float> window(static_cast<size_t>(settings_.window));
    int32_t index = 0;
    // Frame 0 comes back with flag 255 and is not stored at index 0; frame i writes frame i - 1 at
    // index i, and Finish puts the last frame at index N, so N frames fill indices 1..N.
    while (source.NextFrame(window.data()) >= 0) {
        FeatureRecord record;
        Frame(window.data(), record);
        if ((record.flag & 0xff) != kFlagNoFrame) features.At(index) = record;
        ++index;
    }
    // With no frame at all nothing is held, and the array stays empty.
    if (haveHeld_) Finish(features.At(index));
    Release();
    return 0;
}

int32_t TFeatureNormaliser::Normalise(FeatureArray& features) {
    if (features.IsEmpty()) return 4;
    // Frames whose log energy sits at the floor log(0.5), or is NaN, are left out of the
    // statistics but are still scaled below.
    const float silent = std::log(0.5f);
    double sum[kFeatureCount] = {}, sumsq[kFeatureCount] = {};
    int64_t n = 0;
    for (int32_t i = features.First(); i <= features.Last(); ++i) {
        const FeatureRecord& r = features[i];
        if (!(r.value[0] > silent)) continue;
        ++n;
        for (int32_t v = 0; v < kFeatureCount; ++v) sum[v] += r.value[v];
    }
    double mean[kFeatureCount], dev[kFeatureCount];
    for (int32_t v = 0; v < kFeatureCount; ++v) mean[v] = n > 0 ? sum[v] / n : 0.0;
    for (int32_t i = features.First(); i <= features.Last(); ++i) {
        const FeatureRecord& r = features[i];
        if (!(r.value[0] > silent)) continue;
        for (int32_t v = 0; v < kFeatureCount; ++v) sumsq[v] += (r.value[v] - mean[v]) * (r.value[v] - mean[v]);
    }
    // Without frames that count, or with a value that never changes, the values are only
    // shifted: mean 0 and deviation 1 stand in for statistics that do not exist.
    for (int32_t v = 0; v < kFeatureCount; ++v) {
        // Population deviation over the n counted frames.
        dev[v] = n > 0 ? std::sqrt(sumsq[v] / n) : 1.0;
        if (!(dev[v] > 0.0)) dev[v] = 1.0;
    }
    for (int32_t i = features.First(); i <= features.Last(); ++i) {
        FeatureRecord& r = features[i];
        for (int32_t v = 0; v < kFeatureCount; ++v) r.value[v] = static_cast<float>((r.value[v] - mean[v]) / dev[v]);
        r.flag = i == features.Last() ? kFlagLast : 0;
    }
    return 0;
}

}  // namespace lipsync
