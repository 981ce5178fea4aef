#include "scriptfile/DeltaEncoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Longest voice whose sample count and code bytes still fit the int32 fields.
constexpr uint64_t kMaxSamples = uint64_t(1) << 30;
}  // namespace

CDeltaEncoder::CDeltaEncoder() {
    m_param.sampleRate = 0;
    m_param.bitsPerCode = 4;
    m_param.codeMode = 1;
    m_param.runLength = 1;
    m_param.reserved = 0;
}

CDeltaEncoder::~CDeltaEncoder() { Close(); }

int CDeltaEncoder::Close() {
    m_writer.Clear();
    m_source = nullptr;
    m_sourceBytes = 0;
    m_format = WAVEFORMATEX{};
    m_open = false;
    return 1;
}

int CDeltaEncoder::Open(const WAVEFORMATEX* format, const char* data, unsigned bytes) {
    Close();
    if (!data || bytes == 0) return 2;
    if (!format || !platform::wave::IsSimplePcm(*format)) return 3;
    if (m_param.bitsPerCode < 1 || m_param.bitsPerCode > 5 || m_param.sampleRate < 0) return 3;
    if (bytes / format->nBlockAlign > 2 * kMaxSamples) return 4;
    m_format = *format;
    m_source = reinterpret_cast<const uint8_t*>(data);
    m_sourceBytes = bytes;
    m_param.bitsPerSample = format->wBitsPerSample;
    m_open = true;
    return 0;
}

int CDeltaEncoder::Encode(const WAVEFORMATEX* format, const char* data, unsigned bytes) {
    int r = Open(format, data, bytes);
    return r != 0 ? r : Run();
}

// Sample i belongs to output slot i * nOut / nIn; the sample that opens a slot is
// encoded. The slot is followed incrementally: slot = floor(i * nOut / nIn).
template <int N>
void CDeltaEncoder::encodeAll(uint64_t nIn, uint64_t nOut) {
    const size_t frame = m_format.nBlockAlign;
    const bool eightBit = m_format.wBitsPerSample == 8;
    const uint8_t* p = m_source;
    auto sample = [&] { return eightBit ? int(p[0]) - 128 : int(int16_t(uint16_t(p[0] | (p[1] << 8)))); };
    if (nOut == 0) return;
    if (nOut == nIn) {
        for (uint64_t i = 0; i < nIn; ++i, p += frame) encodeSample<N>(sample());
        return;
    }
    uint64_t rest = 0;  // (i * nOut) mod nIn
    bool opens = true;  // sample 0 opens slot 0
    for (uint64_t i = 0; i < nIn; ++i, p += frame) {
        if (opens) encodeSample<N>(sample());
        rest += nOut;
        opens = rest >= nIn;
        if (opens) rest -= nIn;
    }
}

// One sample: the code whose delta brings the prediction closest, as the decoder will
// follow it.
template <int N>
inline void CDeltaEncoder::encodeSample(int x) {
    constexpr int half = 1 << (N - 1);
    const int64_t e = x - m_prediction;
    const int64_t a = e < 0 ? -e : e;
    const int q = m_step.Rounded();
    const bool escape = m_step.Escape();
    // The step after each possible code, ahead of knowing the code.
    double next[half];
    if constexpr (N >= 2) m_step.StepsAfter(next);
    const uint64_t da = static_cast<uint64_t>(escape ? half - 1 : half) * static_cast<uint64_t>(a);
    // m = d * a / q, needed only up to half + 1 (larger ones are capped below): counted
    // by comparisons, which keeps a division out of the sample-to-sample dependency chain.
    // With the step capped, every threshold k * q lies below 2^27, so 32 bits suffice.
    int64_t m = 0;
    if (q > 0) {
        const int32_t d32 = static_cast<int32_t>(std::min<uint64_t>(da, INT32_MAX));
        int count = 0;
        for (int k = 1; k <= half + 1; ++k) count += d32 >= k * q;
        m = count;
    }
    if (!escape && m > 0) --m;
    m = std::min<int64_t>(m, half - 1);
    int code = static_cast<int>(m);
    if (e < 0 && (!escape || m > 0)) code = half + static_cast<int>(m);
    if (N == 1 && a < q && m_lastCode >= 0) code = m_lastCode ^ 1;
    if constexpr (N >= 2) {
        m_prediction += m_step.DeltaOf(code);
        m_step.SetStep(next[m]);
    } else {
        m_prediction += m_step.Apply(code);
    }
    m_lastCode = code;
    m_writer.Add(code);
}

int CDeltaEncoder::Run() {
    if (!m_open) return 2;
    const uint64_t nIn = m_sourceBytes / m_format.nBlockAlign;
    const uint32_t source = m_format.nSamplesPerSec;
    const int32_t target = m_param.sampleRate;
    uint64_t nOut;
    uint32_t rate;
    if (target == 0) {
        rate = source;
        nOut = nIn;
    } else if (target == 2) {
        if (source < 22000) return 5;
        rate = source / 2;
        nOut = nIn / 2;
    } else if (static_cast<uint32_t>(target) <= source) {
        rate = static_cast<uint32_t>(target);
        nOut = static_cast<uint64_t>(static_cast<double>(target) / source * static_cast<double>(nIn));
    } else {
        rate = source;
        nOut = nIn;
    }
    nOut = std::min(nOut, nIn);
    if (nOut > kMaxSamples) return 4;

    try {
        // Room for one code a sample; the writer grows in the rare case that run codes
        // need more.
        m_writer.Start(m_param.bitsPerCode, m_param.runLength != 0,
                       static_cast<size_t>(nOut * uint64_t(m_param.bitsPerCode) / 8 + 64));
    } catch (const std::bad_alloc&) {
        return 4;
    }
    m_prediction = 0;
    m_lastCode = -1;
    m_step.Prepare(m_param);

    switch (m_param.bitsPerCode) {
    case 1: encodeAll<1>(nIn, nOut); break;
    case 2: encodeAll<2>(nIn, nOut); break;
    case 3: encodeAll<3>(nIn, nOut); break;
    case 4: encodeAll<4>(nIn, nOut); break;
    default: encodeAll<5>(nIn, nOut); break;
    }
    m_writer.Finish();
    const size_t size = m_writer.DataSize();
    m_writer.Data().resize(size);
    m_param.dataSize = static_cast<int32_t>(size);
    m_param.sampleCount = static_cast<int32_t>(nOut);
    m_param.sampleRate = static_cast<int32_t>(rate);
    return 0;
}

std::span<const uint8_t> CDeltaEncoder::Packed() const {
    if (m_writer.CodeCount() == 0) return {};
    return {m_writer.Data().data(), m_writer.DataSize()};
}

int CDeltaEncoder::GetData(void* out) {
    if (m_writer.CodeCount() == 0) return -1;
    const size_t size = m_writer.DataSize();
    if (out) std::memcpy(out, m_writer.Data().data(), size);
    return static_cast<int>(size);
}
