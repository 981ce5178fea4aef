#include "scriptfile/DeltaDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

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

template <int N, int Bytes>
void CDeltaDecoder::storeEscapeSamples(uint8_t* o, int64_t count) {
    constexpr int half = 1 << (N - 1);
    const uint8_t* const bytes = m_bytes;
    const uint64_t size = m_size;
    uint64_t index = m_codeIndex;
    int64_t repeat = m_repeat;
    int last = m_lastCode;
    int64_t acc = m_accumulator;
    // A copy of the step rule, which the stores to o cannot change.
    const scriptfile::DeltaStep rule = m_step;
    double step = rule.Step();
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
    for (int64_t i = 0; i < count; ++i, o += Bytes) {
        // NextCode: a pending repeat, an escape and its count, or a code of its own.
        int code;
        if (repeat > 0) {
            --repeat;
            code = last < 0 ? 0 : last;
        } else {
            const int g = read();
            if (g < 0) {
                code = 0;
            } else if (g == half) {
                const int r = read();
                if (r < 0) {
                    code = 0;
                } else {
                    repeat = r + 2;
                    code = last < 0 ? 0 : last;
                }
            } else {
                last = g;
                code = g;
            }
        }
        acc += rule.EscapeDeltaAt<N>(static_cast<int>(step + 0.5), code);
        step = rule.StepFrom(step, code & (half - 1));
        if constexpr (Bytes == 1) {
            *o = static_cast<uint8_t>(std::clamp<int64_t>(acc, 0, 255));
        } else {
            const auto v = static_cast<uint16_t>(std::clamp<int64_t>(acc, -32768, 32767));
            o[0] = static_cast<uint8_t>(v);
            o[1] = static_cast<uint8_t>(v >> 8);
        }
    }
    m_codeIndex = index;
    m_repeat = repeat;
    m_lastCode = last;
    m_accumulator = acc;
    m_step.SetStep(step);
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
