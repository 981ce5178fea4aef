#include "scriptfile/DeltaDecoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

CDeltaDecoder::CDeltaDecoder() { Reset(); }
CDeltaDecoder::~CDeltaDecoder() { Reset(); }

int CDeltaDecoder::Reset() {
    m_sampleIndex = 0;
    m_repeat = 0;
    m_accumulator = 128;
    m_param = TPSVOICEPARAM{};
    m_data.clear();
    m_data.shrink_to_fit();
    m_bytes = nullptr;
    m_size = 0;
    m_codeIndex = 0;
    return 1;
}

int CDeltaDecoder::SetStream(const void* data, const TPSVOICEPARAM* param) {
    if (!SetStreamInPlace(data, param)) return 0;
    m_data.assign(m_bytes, m_bytes + m_size);
    m_bytes = m_data.data();
    return 1;
}

int CDeltaDecoder::SetStreamInPlace(const void* data, const TPSVOICEPARAM* param) {
    Reset();
    if (!param || param->dataSize <= 0 || !data) return 0;
    if (param->bitsPerCode < 1 || param->bitsPerCode > 5) return 0;
    if (param->bitsPerSample != 8 && param->bitsPerSample != 16) return 0;
    m_param = *param;
    m_bytes = static_cast<const uint8_t*>(data);
    m_size = static_cast<uint64_t>(param->dataSize);
    return 1;
}

void CDeltaDecoder::Prepare() {
    m_codeIndex = 0;
    m_sampleIndex = 0;
    m_repeat = 0;
    m_accumulator = m_param.bitsPerSample == 8 ? 128 : 0;
    m_lastCode = -1;
    m_multiplier = 1;
    m_sameCount = 0;
    m_runLength = m_param.runLength != 0;
    TPSVOICEPARAM p = m_param;
    if (p.bitsPerCode < 1 || p.bitsPerCode > 5) p.bitsPerCode = 4;  // no stream set
    m_step.Prepare(p);
}

int CDeltaDecoder::nextShortCode() {
    int g = ReadCode();
    if (g < 0) return 0;
    if (!m_runLength) return g;
    const int n = m_step.Bits();
    if (m_step.Escape() && g == m_step.Half()) {
        const int r = ReadCode();
        if (r < 0) return 0;
        m_repeat = r + 2;
        return repeated();
    }
    if (n == 2 && m_sameCount == 2) {
        m_sameCount = 0;
        m_repeat = m_multiplier * g;
        if (g == 0) {
            m_multiplier = 1;
            g = ReadCode();
            if (g < 0) return 0;
        } else {
            if (g <= 2) {
                if (m_multiplier > 1) --m_multiplier;
            } else {
                ++m_multiplier;
            }
            --m_repeat;
            return repeated();
        }
    } else if (n == 1 && m_sameCount == 2) {
        m_sameCount = 0;
        if (g == 1) {
            m_repeat = 2 * m_multiplier - 1;
            ++m_multiplier;
            return repeated();
        }
        m_multiplier = 1;
        g = ReadCode();
        if (g < 0) return 0;
    }
    noteCode(g);
    return g;
}

template <int Bytes>
void CDeltaDecoder::storeNextSample(uint8_t* o) {
    m_accumulator += NextDelta();
    if constexpr (Bytes == 1) {
        *o = static_cast<uint8_t>(std::clamp<int64_t>(m_accumulator, 0, 255));
    } else {
        const auto v = static_cast<uint16_t>(std::clamp<int64_t>(m_accumulator, -32768, 32767));
        o[0] = static_cast<uint8_t>(v);
        o[1] = static_cast<uint8_t>(v >> 8);
    }
}

template <int Bytes>
void CDeltaDecoder::storeSamples(uint8_t* o, int64_t count) {
    for (int64_t i = 0; i < count; ++i, o += Bytes) storeNextSample<Bytes>(o);
}

namespace {

// Samples decoded per block in escape streams: a block's codes are expanded first, then
// turned into samples.
constexpr int kEscapeBlock = 2048;

// The step as the samples loop carries it. One multiplication and one clamp per sample are
// all that each sample waits for, so on x86-64 both stay in an SSE2 register, where the
// clamp is one instruction rather than a branch that a voice's codes keep mispredicting.
#if defined(__x86_64__)
using StepValue = __m128d;
inline StepValue stepValue(double s) { return _mm_set_sd(s); }
inline double stepOf(StepValue s) { return _mm_cvtsd_f64(s); }
// max(s x f, floor)
inline StepValue nextStep(StepValue s, const double* f, StepValue floor) {
    return _mm_max_sd(_mm_mul_sd(s, _mm_load_sd(f)), floor);
}
inline StepValue capStep(StepValue s, StepValue cap) { return _mm_min_sd(s, cap); }
inline StepValue higherStep(StepValue a, StepValue b) { return _mm_max_sd(a, b); }
// The step rounded, as an integer: any value for a step far beyond the cap, never undefined.
inline int64_t roundedStep(StepValue s) { return _mm_cvttsd_si64(_mm_add_sd(s, _mm_set_sd(0.5))); }
#else
using StepValue = double;
inline StepValue stepValue(double s) { return s; }
inline double stepOf(StepValue s) { return s; }
inline StepValue nextStep(StepValue s, const double* f, StepValue floor) { return std::max(s * *f, floor); }
inline StepValue capStep(StepValue s, StepValue cap) { return std::min(s, cap); }
inline StepValue higherStep(StepValue a, StepValue b) { return std::max(a, b); }
// (held below twice the cap: the conversion of a step far beyond it would be undefined)
inline int64_t roundedStep(StepValue s) { return static_cast<int64_t>(std::min(s, 2 * scriptfile::kMaxDeltaStep) + 0.5); }
#endif

// One sample of `Bytes` bytes from the accumulator, clamped to its range. Voices seldom
// reach the ends of the range, so the clamp is a branch that is nearly always predicted.
template <int Bytes>
inline void storeSample(uint8_t* o, int64_t acc) {
    if constexpr (Bytes == 1) {
        *o = uint64_t(acc) <= 255 ? static_cast<uint8_t>(acc) : acc < 0 ? 0 : 255;
    } else {
        const auto v = static_cast<uint16_t>(uint64_t(acc + 32768) <= 65535 ? acc : acc < 0 ? -32768 : 32767);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(o, &v, 2);
        } else {
            o[0] = static_cast<uint8_t>(v);
            o[1] = static_cast<uint8_t>(v >> 8);
        }
    }
}

// The samples of a block of expanded codes: the step and the accumulator go on from `step`
// and `acc`. Capped, the step is held to its cap after every code, as the step rule says.
// Otherwise the cap is left out, which only a step beyond the cap can tell apart: the
// returned highest step says whether the block must be decoded again, capped.
template <int N, int Bytes, bool Capped>
StepValue storeEscapeBlock(const scriptfile::EscapeCodeTable<N>& table, const uint8_t* codes, int n, StepValue step,
                           StepValue floor, int64_t& acc, uint8_t* o, StepValue& highest) {
    const StepValue cap = stepValue(scriptfile::kMaxDeltaStep);
    StepValue top = step;
    for (int i = 0; i < n; ++i, o += Bytes) {
        const int code = codes[i];
        // The product in unsigned arithmetic: a step beyond the cap, whose samples are
        // decoded again, may not overflow.
        const uint64_t p = uint64_t(roundedStep(step)) * uint64_t(table.scale[code]) + uint64_t(table.bias[code]);
        acc += static_cast<int64_t>(p) >> table.kShift;
        step = nextStep(step, &table.factor[code], floor);
        if constexpr (Capped)
            step = capStep(step, cap);
        else
            top = higherStep(top, step);
        storeSample<Bytes>(o, acc);
    }
    highest = top;
    return step;
}

}  // namespace

template <int N>
void CDeltaDecoder::expandEscapeCodes(uint8_t* codes, int n) {
    constexpr int half = 1 << (N - 1);
    const uint8_t* const bytes = m_bytes;
    const uint64_t size = m_size;
    uint64_t index = m_codeIndex;
    int64_t repeat = m_repeat;
    int last = m_lastCode;
    // ReadCode for N bits: -1 past the end of the data.
    const auto read = [&]() -> int {
        unsigned v;
        if constexpr (N == 5) {
            if (index >= size) return -1;
            v = bytes[index];
        } else if constexpr (N == 4) {
            const uint64_t byte = index >> 1;
            if (byte >= size) return -1;
            v = unsigned(bytes[byte]) >> ((index & 1) * 4);
        } else {
            const uint64_t bit = uint64_t(N) * index;
            const uint64_t byte = bit >> 3;
            const unsigned shift = static_cast<unsigned>(bit & 7);
            if (byte >= size || (shift + N > 8 && byte + 1 >= size)) return -1;
            v = bytes[byte];
            if (shift + N > 8) v |= unsigned(bytes[byte + 1]) << 8;
            v >>= shift;
        }
        ++index;
        return static_cast<int>(v & ((1u << N) - 1));
    };
    int k = 0;
    while (k < n) {
        if (repeat > 0) {
            const int take = static_cast<int>(std::min<int64_t>(repeat, n - k));
            std::memset(codes + k, last < 0 ? 0 : last, static_cast<size_t>(take));
            k += take;
            repeat -= take;
            continue;
        }
#if defined(__x86_64__)
        // Most codes are neither escapes nor counts: 16 at a time, up to the first escape.
        if constexpr (N == 4 || N == 5) {
            const uint64_t byte = N == 4 ? index >> 1 : index;
            if ((N == 5 || (index & 1) == 0) && k + 16 <= n && byte + (N == 4 ? 8 : 16) <= size) {
                __m128i c;
                if constexpr (N == 4) {
                    const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + byte));
                    const __m128i low = _mm_and_si128(x, _mm_set1_epi8(15));
                    const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(15));
                    c = _mm_unpacklo_epi8(low, high);  // the low half of each byte first
                } else {
                    c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + byte)),
                                      _mm_set1_epi8(31));
                }
                const unsigned escapes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8(half))));
                const int plain = escapes ? std::countr_zero(escapes) : 16;
                if (plain > 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + k), c);
                    k += plain;
                    index += static_cast<uint64_t>(plain);
                    last = codes[k - 1];
                    continue;
                }
            }
        }
#endif
        const int g = read();
        if (g < 0) {
            codes[k++] = 0;
        } else if (g == half) {
            const int r = read();
            if (r < 0) {
                codes[k++] = 0;
            } else {
                codes[k++] = static_cast<uint8_t>(last < 0 ? 0 : last);
                repeat = r + 2;
            }
        } else {
            last = g;
            codes[k++] = static_cast<uint8_t>(g);
        }
    }
    m_codeIndex = index;
    m_repeat = repeat;
    m_lastCode = last;
}

template <int N, int Bytes>
void CDeltaDecoder::storeEscapeSamples(uint8_t* o, int64_t count) {
    const auto table = m_step.EscapeCodes<N>();
    const StepValue floor = stepValue(m_step.Floor());
    StepValue step = stepValue(m_step.Step());
    int64_t acc = m_accumulator;
    uint8_t codes[kEscapeBlock];
    while (count > 0) {
        const int n = static_cast<int>(std::min<int64_t>(count, kEscapeBlock));
        expandEscapeCodes<N>(codes, n);
        const StepValue before = step;
        const int64_t accBefore = acc;
        StepValue highest;
        step = storeEscapeBlock<N, Bytes, false>(table, codes, n, step, floor, acc, o, highest);
        if (stepOf(highest) > scriptfile::kMaxDeltaStep) [[unlikely]] {
            acc = accBefore;
            step = storeEscapeBlock<N, Bytes, true>(table, codes, n, before, floor, acc, o, highest);
        }
        o += int64_t(n) * Bytes;
        count -= n;
    }
    m_accumulator = acc;
    m_step.SetStep(stepOf(step));
}

void CDeltaDecoder::store(uint8_t* o, int64_t count) {
    const bool wide = m_param.bitsPerSample != 8;
    if (m_step.Escape()) {
        switch (m_step.Bits()) {
        case 3: return wide ? storeEscapeSamples<3, 2>(o, count) : storeEscapeSamples<3, 1>(o, count);
        case 4: return wide ? storeEscapeSamples<4, 2>(o, count) : storeEscapeSamples<4, 1>(o, count);
        case 5: return wide ? storeEscapeSamples<5, 2>(o, count) : storeEscapeSamples<5, 1>(o, count);
        default: break;
        }
    }
    if (wide)
        storeSamples<2>(o, count);
    else
        storeSamples<1>(o, count);
}

int CDeltaDecoder::Decode(char* out, int outBytes) {
    const int64_t total = int64_t(m_param.bitsPerSample / 8) * std::max<int64_t>(m_param.sampleCount, 0);
    if (!out) return total > INT_MAX ? 0 : static_cast<int>(total);
    const int written = DecodeNext(out, outBytes);
    m_sampleIndex = std::max<int64_t>(m_param.sampleCount, 0);
    return written;
}

int CDeltaDecoder::DecodeNext(char* out, int outBytes) {
    const int bytesPer = m_param.bitsPerSample == 8 ? 1 : 2;
    const int64_t count = std::max<int64_t>(m_param.sampleCount, 0);
    const int64_t room = std::max(outBytes, 0) / bytesPer;
    const int64_t n = std::max<int64_t>(std::min(count - m_sampleIndex, room), 0);
    store(reinterpret_cast<uint8_t*>(out), n);
    m_sampleIndex += n;
    return static_cast<int>(n * bytesPer);
}

int64_t CDeltaDecoder::DecodeUntil(char* out, int64_t outBytes, int64_t ms) {
    const int64_t bytesPer = m_param.bitsPerSample == 8 ? 1 : 2;
    if (ms < 0 || m_param.sampleRate <= 0) return 0;
    // ms below 2^63 / 2^31 keeps the product in range; later times are beyond any voice.
    const int64_t end = ms > (INT64_MAX / INT32_MAX) ? INT64_MAX / 4 : ms * m_param.sampleRate / 1000;
    if (end <= m_sampleIndex) return 0;
    const int64_t span = (end - m_sampleIndex) * bytesPer;
    if (!out) return span;
    const int64_t n = std::min(std::max<int64_t>(outBytes, 0) / bytesPer, end - m_sampleIndex);
    store(reinterpret_cast<uint8_t*>(out), n);
    m_sampleIndex = end;
    return span;
}
