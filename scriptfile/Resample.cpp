/*
 * Averages input values into 8000 Hz output slots. A value's slot is its index times the output
 * samples per value, and a slot's mean is stored once the index moves past it. Both channels'
 * interleaved values fall into the same slots and are averaged together.
 */
#include "scriptfile/Resample.h"

#include <cstdint>
#include <cstring>

int ResampleTo8kMono(const WAVEFORMATEX* format, const char* data, unsigned bytes, short* out) {
    if (!format || !platform::wave::IsSimplePcm(*format) || format->nSamplesPerSec < 8000) return 0;
    const double bytesPerSecond = double(format->nSamplesPerSec) * format->nBlockAlign;
    const double f = 16000.0 / bytesPerSecond;
    const int64_t query = (static_cast<int64_t>(bytes * f) + 3) & ~int64_t(1);
    if (!out) return static_cast<int>(query);
    const int64_t outSamples = query / 2;
    std::memset(out, 0, static_cast<size_t>(query));

    const int w = format->wBitsPerSample / 8;
    const uint64_t values = bytes / w;
    if (!data || values == 0) return 0;
    // At 16000 Hz 16-bit mono, f = 0.5 and perValue = 0.5, so values 0 and 1 average into slot 0
    // (stored at out[1]); 1000 bytes query (500 + 3) & ~1 = 502.
    const double perValue = f * w / 2;  // slots per input value
    const auto* p = reinterpret_cast<const uint8_t*>(data);

    int64_t slot = 0, sum = 0, count = 0;
    auto store = [&](int64_t s) {
        if (s + 1 < outSamples) out[s + 1] = static_cast<short>(sum / count);
    };
    for (uint64_t i = 0; i < values; ++i) {
        const int64_t s = static_cast<int64_t>(static_cast<double>(i) * perValue);
        const int v = w == 1 ? (int(p[i]) - 128) * 256 : int(int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8))));
        if (s != slot && count > 0) {
            store(slot);
            sum = 0;
            count = 0;
        }
        slot = s;
        sum += v;
        ++count;
    }
    store(slot);
    return static_cast<int>(2 * (slot + 1));
}
