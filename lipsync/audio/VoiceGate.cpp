#include "lipsync/audio/VoiceGate.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace lipsync {

namespace {

// Level of a frame with no sound at all: far below any floor.
constexpr double kNoSoundDb = -200.0;

// Mean power of each 10 ms frame (the last one may be shorter) in dB below full scale.
std::vector<double> FrameLevels(const TDigitalAudio& audio, uint32_t frameLength) {
    const uint32_t count = audio.GetSampleCount();
    const double fullScale = audio.GetBitsPerSample() == 8 ? 128.0 : 32768.0;
    std::vector<double> levels;
    levels.reserve(count / frameLength + 1);
    for (uint32_t start = 0; start < count; start += frameLength) {
        const uint32_t end = std::min(count, start + frameLength);
        // about the frame's mean: an offset (an 8-bit file's silence sits half a step off
        // zero) is no sound
        double sum = 0, squares = 0;
        for (uint32_t i = start; i < end; ++i) {
            const double s = audio.Sample(i) / fullScale;
            sum += s, squares += s * s;
        }
        const double n = double(end - start), mean = sum / n;
        const double power = std::max(0.0, squares / n - mean * mean);
        levels.push_back(power > 0 ? std::max(kNoSoundDb, 10.0 * std::log10(power)) : kNoSoundDb);
    }
    return levels;
}

// The level of the noise around each frame: the quietest of the `window` frames up to it and
// the quietest of the `window` frames from it, whichever is louder; a window that runs past
// either end of the recording finds silence there.
std::vector<double> NoiseAround(const std::vector<double>& levels, size_t window) {
    const size_t n = levels.size();
    // quietest of levels[i .. i + window - 1] (or of the rest when fewer), in one pass with
    // a queue of candidates in rising level
    const auto quietestFrom = [&](const std::vector<double>& l) {
        std::vector<double> out(n, kNoSoundDb);
        std::deque<size_t> q;
        for (size_t k = n; k-- > 0;) {
            while (!q.empty() && l[q.back()] >= l[k]) q.pop_back();
            q.push_back(k);
            while (q.front() >= k + window) q.pop_front();
            if (k + window <= n) out[k] = l[q.front()];
        }
        return out;
    };
    const std::vector<double> after = quietestFrom(levels);
    const std::vector<double> reversed(levels.rbegin(), levels.rend());
    std::vector<double> before = quietestFrom(reversed);
    std::reverse(before.begin(), before.end());
    std::vector<double> noise(n);
    for (size_t i = 0; i < n; ++i) noise[i] = std::max(before[i], after[i]);
    return noise;
}

}  // namespace

std::vector<QuietSpan> FindQuietSpans(const TDigitalAudio& audio, const VoiceGateSettings& settings) {
    const uint32_t rate = audio.GetSampleRate();
    const int32_t duration = int32_t(std::min<int64_t>(audio.GetDurationMs(), INT32_MAX));
    if (rate == 0 || duration <= 0) return {};
    const uint32_t frameLength = std::max<uint32_t>(1, rate / 100);
    const std::vector<double> levels = FrameLevels(audio, frameLength);
    const auto ms = [&](uint64_t sample) { return int32_t(std::min<uint64_t>(sample * 1000 / rate, uint64_t(duration))); };

    std::vector<double> heard;
    for (double l : levels)
        if (l >= settings.floorDb) heard.push_back(l);
    if (heard.empty()) return {{0, duration}};
    const size_t at = size_t(std::clamp(settings.speechPercentile, 0.0, 1.0) * double(heard.size() - 1));
    std::nth_element(heard.begin(), heard.begin() + std::ptrdiff_t(at), heard.end());
    const double threshold = std::max(settings.floorDb, heard[at] - settings.belowSpeechDb);

    // The voice: the loud frames, widened by the lead and the hangover over the frames that
    // still hold some sound, with quiet gaps too short to count filled.
    const double soft = threshold - settings.softBelowDb;
    const size_t n = levels.size();
    const auto frames = [&](int32_t ms) { return size_t(std::max<int64_t>(0, (int64_t(ms) * rate / 1000 + frameLength - 1) / frameLength)); };
    const size_t lead = frames(settings.leadMs), hangover = frames(settings.hangoverMs);
    const std::vector<double> noise = NoiseAround(levels, frames(settings.noiseWindowMs) + 1);
    std::vector<uint8_t> voice(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (levels[i] < threshold || levels[i] < noise[i] + settings.aboveNoiseDb) continue;
        voice[i] = 1;
        for (size_t k = 1; k <= lead && k <= i && levels[i - k] >= soft; ++k) voice[i - k] = 1;
        for (size_t k = 1; k <= hangover && i + k < n && levels[i + k] >= soft; ++k) voice[i + k] = 1;
    }
    std::vector<QuietSpan> quiet;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && voice[j] == voice[i]) ++j;
        const int32_t from = ms(uint64_t(i) * frameLength), to = j == n ? duration : ms(uint64_t(j) * frameLength);
        if (!voice[i] && to - from >= settings.shortestQuietMs) quiet.push_back({from, to});
        i = j;
    }
    return quiet;
}

}  // namespace lipsync
