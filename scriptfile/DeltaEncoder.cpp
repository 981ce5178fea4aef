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
    m_begun = false;
    return 1;
}

int CDeltaEncoder::Check(const WAVEFORMATEX* format, uint64_t bytes) const {
    if (bytes == 0) return 2;
    if (!format || !platform::wave::IsSimplePcm(*format)) return 3;
    if (m_param.bitsPerCode < 1 || m_param.bitsPerCode > 5 || m_param.sampleRate < 0) return 3;
    if (bytes / format->nBlockAlign > 2 * kMaxSamples) return 4;
    return 0;
}

int CDeltaEncoder::Open(const WAVEFORMATEX* format, const char* data, unsigned bytes) {
    Close();
    if (!data) return 2;
    if (const int r = Check(format, bytes); r != 0) return r;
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

namespace {

// One sample: the code whose delta brings the prediction closest, as the decoder will
// follow it. The step rule, the prediction and the last code are the caller's locals, so
// that the stores of the codes cannot touch them.
template <int N, bool Escape>
inline int encodeSample(scriptfile::DeltaStep& step, int64_t& prediction, int& lastCode, int x) {
    constexpr int half = 1 << (N - 1);
    const int64_t e = x - prediction;
    const int64_t a = e < 0 ? -e : e;
    const int q = step.Rounded();
    const uint64_t da = static_cast<uint64_t>(Escape ? half - 1 : half) * static_cast<uint64_t>(a);
    // m = d * a / q (less one without escape codes), capped at half - 1: counted by
    // comparisons, which keeps a division out of the sample-to-sample dependency chain.
    // With the step capped, every threshold k * q lies below 2^27, so 32 bits suffice.
    int m = 0;
    if (q > 0) {
        const int32_t d32 = static_cast<int32_t>(std::min<uint64_t>(da, INT32_MAX));
        for (int k = Escape ? 1 : 2; k <= (Escape ? half - 1 : half); ++k) m += d32 >= k * q;
    }
    int code = m;
    if (e < 0 && (!Escape || m > 0)) code = half + m;
    if (N == 1 && a < q && lastCode >= 0) code = lastCode ^ 1;
    if constexpr (N >= 2) {
        prediction += Escape ? step.EscapeDeltaAt<N>(q, code) : step.DeltaAt(q, code);
        step.SetStep(step.StepFrom(step.Step(), m));
    } else {
        prediction += step.Apply(code);
    }
    lastCode = code;
    return code;
}

}  // namespace

// Sample i belongs to output slot i * nOut / nIn; the sample that opens a slot is
// encoded. The slot is followed incrementally across the pieces: m_rest = (i * nOut) mod
// nIn, m_opens whether sample i opens a slot. The codes go to the writer a block at a time.
template <int N, bool Escape>
void CDeltaEncoder::encodeSome(const uint8_t* p, uint64_t n) {
    const size_t frame = m_format.nBlockAlign;
    const bool eightBit = m_format.wBitsPerSample == 8;
    auto sample = [&] { return eightBit ? int(p[0]) - 128 : int(int16_t(uint16_t(p[0] | (p[1] << 8)))); };
    if (m_nOut == 0) return;
    scriptfile::DeltaStep step = m_step;
    int64_t prediction = m_prediction;
    int lastCode = m_lastCode;
    uint8_t codes[4096];
    size_t held = 0;
    const auto encode = [&](int x) {
        codes[held++] = static_cast<uint8_t>(encodeSample<N, Escape>(step, prediction, lastCode, x));
        if (held == sizeof codes) {
            m_writer.AddAll(codes, held);
            held = 0;
        }
    };
    if (m_nOut == m_nIn) {
        for (uint64_t i = 0; i < n; ++i, p += frame) encode(sample());
    } else {
        const uint64_t nIn = m_nIn, nOut = m_nOut;
        uint64_t rest = m_rest;
        bool opens = m_opens;
        for (uint64_t i = 0; i < n; ++i, p += frame) {
            if (opens) encode(sample());
            rest += nOut;
            opens = rest >= nIn;
            if (opens) rest -= nIn;
        }
        m_rest = rest;
        m_opens = opens;
    }
    m_writer.AddAll(codes, held);
    m_step = step;
    m_prediction = prediction;
    m_lastCode = lastCode;
}

int CDeltaEncoder::Run() {
    if (!m_open) return 2;
    const WAVEFORMATEX format = m_format;
    const uint8_t* source = m_source;
    const uint64_t bytes = m_sourceBytes;
    // (a part frame at the end is left out)
    const uint64_t whole = bytes - bytes % format.nBlockAlign;
    if (const int r = Begin(&format, bytes); r != 0) return r;
    Feed(reinterpret_cast<const char*>(source), static_cast<size_t>(whole));
    return Finish();
}

int CDeltaEncoder::Begin(const WAVEFORMATEX* format, uint64_t bytes) {
    Close();
    if (const int r = Check(format, bytes); r != 0) return r;
    m_format = *format;
    m_param.bitsPerSample = format->wBitsPerSample;
    const uint64_t nIn = bytes / m_format.nBlockAlign;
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
    m_nIn = nIn;
    m_nOut = nOut;
    m_rate = rate;
    m_fed = m_rest = 0;
    m_opens = true;
    m_begun = true;
    return 0;
}

bool CDeltaEncoder::Feed(const char* data, size_t bytes) {
    if (!m_begun || bytes % m_format.nBlockAlign != 0 || (bytes > 0 && !data)) return false;
    const uint64_t n = bytes / m_format.nBlockAlign;
    if (n > m_nIn - m_fed) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    // Escape codes come with run length and codes of three bits or more.
    const bool escape = m_step.Escape();
    switch (m_param.bitsPerCode) {
    case 1: encodeSome<1, false>(p, n); break;
    case 2: encodeSome<2, false>(p, n); break;
    case 3: escape ? encodeSome<3, true>(p, n) : encodeSome<3, false>(p, n); break;
    case 4: escape ? encodeSome<4, true>(p, n) : encodeSome<4, false>(p, n); break;
    default: escape ? encodeSome<5, true>(p, n) : encodeSome<5, false>(p, n); break;
    }
    m_fed += n;
    return true;
}

int CDeltaEncoder::Finish() {
    if (!m_begun || m_fed != m_nIn) return 2;
    m_begun = false;
    m_writer.Finish();
    const size_t size = m_writer.DataSize();
    m_writer.Data().resize(size);
    m_param.dataSize = static_cast<int32_t>(size);
    m_param.sampleCount = static_cast<int32_t>(m_nOut);
    m_param.sampleRate = static_cast<int32_t>(m_rate);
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
